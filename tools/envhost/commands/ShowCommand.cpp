// `show`: the envelopes of a project file as curve JSON.
#include <iostream>
#include <optional>
#include <string>

#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// Reads the project and leaves the choice of records and the printing to ShowProject. Nothing is
// written back to the project file.
class ShowCommand : public Command {
public:
    const char* Name() const override { return "show"; }
    const char* Summary() const override {
        return "Print the envelopes of a project file as curve JSON: an array of curves";
    }
    void AddOptions(CLI::App& command) override {
        AddProjectArgument(command, path);
        AddRecordOption(command, record,
                        "Only this record, as one curve object (0-based, as 'blocks' numbers records)");
    }
    int Run(Session& session) override {
        ProjectFile project = ReadProjectInput(path);
        // The JSON and the messages get separate streams, so that redirected output holds only
        // JSON. An unset record means every envelope, printed as an array; a set one means that
        // record alone, as a single object.
        ShowProject(project, InputName(path), record, session.Modules(), session.Host(), StandardOutput(), std::cerr);
        return kExitOk;
    }

private:
    std::string path;
    std::optional<size_t> record;
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace envhost

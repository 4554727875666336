// `blocks`: every record and block of a project file.
#include <string>

#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// RunCommandLine calls AddOptions before parsing, and the parser fills `path` and `json` through
// the references bound there. The object therefore has to outlive the parse and be the same one
// Run is called on.
class BlocksCommand : public Command {
public:
    const char* Name() const override { return "blocks"; }
    const char* Summary() const override {
        return "List every record and block of a project file, the envelope's decoded";
    }
    void AddOptions(CLI::App& command) override {
        AddProjectArgument(command, path);
        command.add_flag("--json", json, "Write the report as JSON");
    }
    // The session is left unused, so unlike `check` this command never asks it for modules. The
    // report goes to standard output in either format.
    int Run(Session&) override {
        DumpBlocks(ReadProjectInput(path), InputName(path), json ? ReportFormat::kJson : ReportFormat::kText,
                   StandardOutput());
        return kExitOk;
    }

private:
    std::string path;
    bool json = false;
};

}  // namespace

std::unique_ptr<Command> MakeBlocksCommand() { return std::make_unique<BlocksCommand>(); }

}  // namespace envhost

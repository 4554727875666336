// `check`: the damage in a project's envelopes, and what the loader does with it.
#include <string>

#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// Reads the project, has CheckProject write its report to standard output, and turns the number of
// problems it returns into the exit code, so that scripts can test for damage without reading the
// report.
class CheckCommand : public Command {
public:
    const char* Name() const override { return "check"; }
    const char* Summary() const override {
        return "Report damage in a project's envelopes and what the loader does with it (exit 1 when damage is "
               "found); changes nothing";
    }
    void AddOptions(CLI::App& command) override {
        AddProjectArgument(command, path);
        command.add_flag("--json", json, "Write the report as JSON");
    }
    int Run(Session& session) override {
        // The project is read before the session is asked for its modules, so an exception from
        // reading the file comes first.
        ProjectFile project = ReadProjectInput(path);
        const size_t problems = CheckProject(project, InputName(path), session.Modules(),
                                             json ? ReportFormat::kJson : ReportFormat::kText, StandardOutput());
        // The size of the count does not matter: one problem and fifty give the same exit code,
        // whichever report format was chosen.
        return problems == 0 ? kExitOk : kExitFailure;
    }

private:
    std::string path;
    bool json = false;
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand() { return std::make_unique<CheckCommand>(); }

}  // namespace envhost

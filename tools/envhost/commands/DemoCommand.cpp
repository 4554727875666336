// `demo`: the guided tour on the bundled example curve (Demo.h).
#include "curvelib/StandardOutput.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandOptions.h"
#include "tools/envhost/Demo.h"

namespace envhost {
namespace {

// A thin adapter: the parser writes straight into the DemoOptions member, and RunDemo does the
// work with it.
class DemoCommand : public Command {
public:
    const char* Name() const override { return "demo"; }
    const char* Summary() const override { return "Run the demo on the bundled example curve"; }

    void AddOptions(CLI::App& command) override {
        // An option left off the command line does not touch its field, so the defaults are those
        // DemoOptions sets itself.
        command.add_option("--curve", options.curvePath, "Curve file to use instead of examples/demo-curve.json")
            ->type_name("FILE");
        AddOutputOption(command, options.outputFolder,
                        "Folder for the plot and the project file (default envhost-demo)")
            ->type_name("DIR");
    }

    // RunDemo's result is passed on unchanged as the exit code of the tool.
    int Run(Session& session) override { return RunDemo(options, session.Modules(), session.Host(), StandardOutput()); }

private:
    DemoOptions options;
};

}  // namespace

std::unique_ptr<Command> MakeDemoCommand() { return std::make_unique<DemoCommand>(); }

}  // namespace envhost

// `modules`: the shared libraries of the module folder and what became of each.
#include "curvelib/ModuleRegistry.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"

namespace envhost {
namespace {

// Read-only listing of what the module registry found: the registered modules come first, each
// with its record's text, then the skipped files with their reasons. It takes no options, and
// finding no module at all counts as a failure.
class ModulesCommand : public Command {
public:
    const char* Name() const override { return "modules"; }
    const char* Summary() const override {
        return "List the shared libraries in the module folder and what became of each";
    }
    void AddOptions(CLI::App&) override {}

    int Run(Session& session) override {
        ModuleRegistry& modules = session.Modules(true);
        std::ostream& out = StandardOutput();
        out << "modules in " << modules.Folder() << ":\n";
        for (const ModuleInfo& module : modules.Modules()) {
            out << "  " << module.file << ": registered, type " << FormatGuid(module.record.typeGuid) << "\n";
            const std::string record = DescribeRecord(module.record);
            // Takes the record's text line by line to indent each one. For "a\nb\n", start goes
            // from 0 to 2 to 4, which equals the size and ends the loop.
            for (size_t start = 0; start < record.size();) {
                const size_t end = record.find('\n', start);
                out << "      " << record.substr(start, end - start) << "\n";
                start = end + 1;
            }
        }
        for (const SkippedFile& file : modules.Skipped()) {
            out << "  " << file.file << ": skipped: " << file.reason << "\n";
        }
        // Thrown only after the listing, so the reasons for skipped files are written even when
        // the command ends with the failure exit code.
        if (modules.Modules().empty()) throw Failure("no envelope module in '" + modules.Folder() + "'");
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeModulesCommand() { return std::make_unique<ModulesCommand>(); }

}  // namespace envhost

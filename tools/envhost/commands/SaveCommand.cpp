// `save`: curves into a project file, one envelope each.
#include <iostream>
#include <string>
#include <vector>

#include "curvelib/CurveFile.h"
#include "curvelib/MessageText.h"
#include "curvelib/OutputFile.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// Reads the curve file, warning of a timer that the project cannot keep.
Curve ReadSavedCurve(const std::string& path) {
    // The warning does not stop the save and does not change the curve: it is returned with its
    // timer still set. It goes to standard error, which keeps it out of a project written to
    // standard output.
    Curve curve = ReadCurveFile(path);
    if (curve.timer && curve.keys.empty()) {
        std::cerr << "envhost: warning: " << Printable(InputName(path)) << ": the timer \"" << Printable(*curve.timer)
                  << "\" is not saved: an envelope without keys saves none of its blocks, so it loads back "
                     "without a timer\n";
    }
    return curve;
}

// Reads all the curve files first and then builds one project from them, in the order of the
// command line. The project goes either to standard output as bytes or to a file through
// SaveProject.
class SaveCommand : public Command {
public:
    const char* Name() const override { return "save"; }
    const char* Summary() const override {
        return "Save curves into a project file, one envelope each (replaced atomically)";
    }

    void AddOptions(CLI::App& command) override {
        command.add_option("CURVE", curves, "Curve files (JSON; - for standard input)")->required()->type_name("FILE");
        AddOutputOption(command, output, "Project file to write (- for standard output)")
            ->required()
            ->type_name("FILE");
    }

    int Run(Session& session) override {
        RequireStandardInputOnce(curves);
        // Checked before any curve is read, so the user is told at once. Standard output that is
        // redirected to a file or a pipe passes.
        if (output == kStandardStream && StandardOutputIsTerminal()) {
            throw InputError(
                "a project file is binary and standard output is a terminal: redirect it (> FILE) or give -o "
                "FILE");
        }
        // Every curve is read before the project is built, so a file that cannot be read ends the
        // command before the output is touched.
        std::vector<Curve> read;
        for (const std::string& path : curves) read.push_back(ReadSavedCurve(path));
        if (output == kStandardStream) {
            // The whole project is serialized in memory first, so a failure while building it
            // comes before the first byte is written.
            const std::vector<uint8_t> bytes = BuildProject(read, session.Modules(), session.Host()).Serialize();
            // The stream has to be in binary mode, which main sets at the start; in text mode,
            // some platforms would change newline bytes inside the project.
            StandardOutput().write(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<std::streamsize>(bytes.size()));
        } else {
            SaveProject(read, output, session.Modules(), session.Host());
        }
        return kExitOk;
    }

private:
    std::vector<std::string> curves;
    std::string output;
};

}  // namespace

std::unique_ptr<Command> MakeSaveCommand() { return std::make_unique<SaveCommand>(); }

}  // namespace envhost

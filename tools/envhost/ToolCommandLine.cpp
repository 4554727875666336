#include "tools/envhost/ToolCommandLine.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "curvelib/Platform.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/Session.h"

namespace envhost {
namespace {

// The tool's parser with its global options, which may also follow the command's name.
void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
    app.set_version_flag("--version", std::string("envhost ") + ENVHOST_VERSION, "Print the version and exit");
    app.add_option(
           "--modules", options.modulesFolder,
           "Folder to load modules from (default: $ENVHOST_MODULES, else the installed module folder, else the folder "
           "of the envhost executable)")
        ->type_name("DIR");
    app.add_flag("-v,--verbose", options.verbose, "Also name the host's own libraries skipped in the module folder");
    app.fallthrough();
    // The same syntax on every platform: on Windows the parser would otherwise take an argument
    // that starts with '/' (a path) for an option.
    app.allow_windows_style_options(false);
}

// Parses the arguments; answers an exit code when the parse itself answers (help, the version,
// a bad command line), else nothing.
std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    // The arguments as UTF-8 text on every platform, for the parser as it takes them.
    const std::vector<std::string> arguments = platform::Arguments(argc, argv);
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    try {
        app.parse(ArgumentsForParser(static_cast<int>(pointers.size()), pointers.data()));
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help, StandardOutput(), std::cerr);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help, StandardOutput(), std::cerr);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version, StandardOutput(), std::cerr);
    } catch (const CLI::ParseError& error) {
        std::cerr << "envhost: error: " << ParseErrorMessage(app, error) << "\n";
        return kExitInput;
    }
    return std::nullopt;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    GlobalOptions options;
    CLI::App app{
        "envhost: the stand-alone host of the envelope module. It loads the module from a folder and evaluates, "
        "plots, saves and inspects curves. Files are replaced atomically; - stands for standard input or output. "
        "'envhost demo' runs the guided tour.",
        "envhost"};
    AddGlobalOptions(app, options);
    const std::vector<std::unique_ptr<Command>> commands = MakeCommands();
    std::vector<CLI::App*> parsers;
    for (const std::unique_ptr<Command>& command : commands) {
        parsers.push_back(app.add_subcommand(command->Name(), command->Summary()));
        command->AddOptions(*parsers.back());
    }
    app.require_subcommand(0, 1);
    UnmarkValues(app);
    if (const std::optional<int> answered = Parse(app, argc, argv)) return *answered;

    // A bare `envhost` prints the help and changes nothing.
    if (app.get_subcommands().empty()) {
        StandardOutput() << app.help();
        return kExitOk;
    }
    Session session(options);
    for (size_t i = 0; i < commands.size(); ++i) {
        if (parsers[i]->parsed()) return commands[i]->Run(session);
    }
    return kExitOk;
}

}  // namespace envhost

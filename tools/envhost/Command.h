// One command of the tool: its name and summary, its arguments and options, and its run. Each
// command is a file of commands/; CommandTable.cpp lists them.
#pragma once

#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/envhost/Session.h"

namespace envhost {

class Command {
public:
    virtual ~Command() = default;

    // The command's name on the command line, and its line in the help.
    virtual const char* Name() const = 0;
    virtual const char* Summary() const = 0;
    // Adds the command's arguments and options to its parser, bound to the command's own fields.
    virtual void AddOptions(CLI::App& command) = 0;
    // Runs the parsed command; answers the exit code or throws InputError or Failure.
    virtual int Run(Session& session) = 0;
};

// The tool's commands, in the order the help lists them.
std::vector<std::unique_ptr<Command>> MakeCommands();

}  // namespace envhost

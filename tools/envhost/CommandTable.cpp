// The command table: each command's maker, in the order the help lists them. A new command is
// a file of commands/ and a line here.
#include "tools/envhost/Command.h"

namespace envhost {

std::unique_ptr<Command> MakeModulesCommand();
std::unique_ptr<Command> MakeEvalCommand();
std::unique_ptr<Command> MakeSampleCommand();
std::unique_ptr<Command> MakePlotCommand();
std::unique_ptr<Command> MakeSaveCommand();
std::unique_ptr<Command> MakeShowCommand();
std::unique_ptr<Command> MakeBlocksCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeDemoCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeImportCommand();
std::unique_ptr<Command> MakeFitCommand();

namespace {

using CommandMaker = std::unique_ptr<Command> (*)();

constexpr CommandMaker kCommands[] = {
    MakeModulesCommand, MakeEvalCommand,  MakeSampleCommand, MakePlotCommand,   MakeSaveCommand,   MakeShowCommand,
    MakeBlocksCommand,  MakeCheckCommand, MakeDemoCommand,   MakeExportCommand, MakeImportCommand, MakeFitCommand,
};

}  // namespace

std::vector<std::unique_ptr<Command>> MakeCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    for (CommandMaker make : kCommands) commands.push_back(make());
    return commands;
}

}  // namespace envhost

// The running process as the operating system shows it: its arguments, environment, program
// file, clock and termination signals. One implementation per system (ProcessLinux.cpp,
// ProcessWindows.cpp). All text is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os {

// The command line's arguments, the program's name first; on Windows read from the system's
// UTF-16 command line, since argv is in the legacy code page.
std::vector<std::string> Arguments(int argc, char** argv);

// Puts standard input, output and error into binary mode (see UseBinaryMode).
void UseBinaryStandardStreams();

// The environment variable's value; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// The folder of the running program; "." when the system does not tell it.
std::string ExecutableFolder();

// Milliseconds since some fixed moment (the system's start), 32 bits, wrapping. Cheap enough
// to read on every edit.
uint32_t TickCount();

// ---- Termination signals (SIGINT, SIGTERM, and SIGHUP where it exists) --------------------

using SignalHandler = void (*)(int);
// Makes `handler` run on each termination signal unless the signal is ignored, which it stays.
// The previous actions are kept for RaiseWithPreviousAction.
void HandleTerminationSignals(SignalHandler handler);
// From the handler: puts the signal's previous action back and raises the signal again, so
// that it takes its course as before once the handler returns.
void RaiseWithPreviousAction(int signal);
// Removes the file with async-signal-safe calls only; for the handler.
void RemoveFileFromSignalHandler(const char* path);

// While an object of this class lives, the termination signals are blocked on this thread
// (where the system has signal masks), so that a handler never sees a half-made state.
class TerminationSignalBlock {
public:
    TerminationSignalBlock();
    ~TerminationSignalBlock();
    TerminationSignalBlock(const TerminationSignalBlock&) = delete;
    TerminationSignalBlock& operator=(const TerminationSignalBlock&) = delete;

private:
    alignas(8) unsigned char saved[128] = {};  // the previous signal mask, where there is one
};

}  // namespace os

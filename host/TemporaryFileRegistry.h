// Inside the host core: the temporary files of open AtomicFiles, kept where a signal handler
// can remove them with async-signal-safe calls only. Not part of the host's interface.
#pragma once

#include <string>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace temporary_files {

// Records the path; answers its slot, or -1 when it cannot be recorded (a path too long for a
// slot, or every slot taken): the file then works as before but is not removed on a signal.
int Register(const std::string& path);
// Forgets the slot's path; -1 is ignored.
void Unregister(int slot);

// While an object of this class lives, the signals whose handler removes the recorded files are
// blocked (on POSIX systems), so that a file is never created and left unrecorded.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

#if !defined(_WIN32)
private:
    sigset_t saved{};
#endif
};

}  // namespace temporary_files

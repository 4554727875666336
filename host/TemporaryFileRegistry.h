// Inside the host core: the temporary files of open AtomicFiles, kept where a signal handler
// can remove them with async-signal-safe calls only. Not part of the host's interface.
#pragma once

#include <string>

namespace temporary_files {

// Records the path; answers its slot, or -1 when it cannot be recorded (a path too long for a
// slot, or every slot taken): the file then works as before but is not removed on a signal.
// A file is created and recorded under an os::TerminationSignalBlock, so that it is never
// left unrecorded.
int Register(const std::string& path);
// Forgets the slot's path; -1 is ignored.
void Unregister(int slot);

}  // namespace temporary_files

// Standard output, written through one place: a buffer of the tool's own over file descriptor 1
// that std::cout is made to use, so that every command's output, whoever writes it, passes
// unchanged (no newline translation) and a failed write is remembered with the system's reason
// and reported once, at the end.
#pragma once

#include <ostream>

namespace envhost {

// The stream for standard output: std::cout, from the first call on writing through the
// tool's buffer. main calls it before any command runs.
std::ostream& StandardOutput();

// Flushes standard output. Throws Failure with the system's reason when anything written to it
// was lost (a full disk, a closed pipe whose signal is ignored).
void FinishStandardOutput();

// Whether standard output is a terminal, where binary data does not belong.
bool StandardOutputIsTerminal();

}  // namespace envhost

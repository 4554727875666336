// Where the tool's outputs go: a path names a file, which is replaced atomically (the host
// core's AtomicFile: written beside the target, renamed over it when complete, so that a
// failure or an interrupt never leaves a partial file); "-" names standard output.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace envhost {

// The name that stands for standard output (and, for inputs, standard input).
inline constexpr const char* kStandardStream = "-";

// Writes what `produce` writes into the stream to the output at `path`. Throws Failure naming
// the file and the system's reason when it cannot be written; the old file is then as it
// was and no temporary file is left. Whatever `produce` throws leaves the old file too.
void WriteOutput(const std::string& path, const std::function<void(std::ostream&)>& produce);

// Writes the text to the output at `path`, as above.
void WriteOutput(const std::string& path, const std::string& text);

}  // namespace envhost

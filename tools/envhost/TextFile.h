// Writing the tool's text output files: plots and curve files.
#pragma once

#include <string>

namespace envhost {

// Writes the text into the file at `path`, replacing what it held. Throws Failure naming the
// file when it cannot be written.
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace envhost

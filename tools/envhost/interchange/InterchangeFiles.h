// Reading an input to import and writing what export and import make: "-" stands for standard
// input or output.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace envhost {

// Files to import are read whole, up to this size.
inline constexpr size_t kMaxImportSize = size_t{256} << 20;

// The bytes of the file, or of standard input for "-". Throws InputError naming the file when
// it cannot be opened or read, or holds more than kMaxImportSize bytes.
std::string ReadInput(const std::string& path, const std::string& what);

// Lets `write` write the output to the file (created or truncated) or to standard output for
// "-". Throws Failure naming the file when it cannot be written.
void WriteOutput(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace envhost

#include "curvelib/interchange/InterchangeFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "curvelib/ToolError.h"

namespace envhost {
namespace {

// Reads at most one byte more than the limit, so that a larger input is known as such without
// being held.
std::string ReadLimited(std::istream& in, const std::string& name, const std::string& what) {
    std::string bytes;
    std::vector<char> chunk(size_t{1} << 16);
    errno = 0;
    while (in && bytes.size() <= kMaxImportSize) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        bytes.append(chunk.data(), static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
        throw InputError("cannot read " + what + " " + name +
                         (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
    if (bytes.size() > kMaxImportSize) {
        throw InputError(what + " " + name + " holds more than " + std::to_string(kMaxImportSize >> 20) +
                         " MiB, more than envhost reads");
    }
    return bytes;
}

}  // namespace

std::string ReadInput(const std::string& path, const std::string& what) {
    if (path == "-") return ReadLimited(std::cin, "<stdin>", what);
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);  // UTF-8, also on Windows
    if (!in) throw InputError("cannot open " + what + " '" + path + "': " + std::strerror(errno));
    return ReadLimited(in, "'" + path + "'", what);
}

}  // namespace envhost

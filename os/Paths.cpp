/*
 * Works on the text of a path alone, without asking the file system, so that FolderOf(p) +
 * NameOf(p) gives p again.
 */
#include "os/Paths.h"

#include <cstring>

#include "os/Files.h"

namespace os {

std::string FolderOf(const std::string& path) {
    const size_t at = path.find_last_of(kPathSeparators);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NameOf(const std::string& path) {
    const size_t at = path.find_last_of(kPathSeparators);
    return at == std::string::npos ? path : path.substr(at + 1);
}

bool IsWithinFolder(const std::string& path, const std::string& folder) {
    // A shared beginning is not enough: "/a/bc" starts with "/a/b", but its next character is 'c'.
    if (path.compare(0, folder.size(), folder) != 0) return false;
    // The root ("/", "C:\") ends in its separator; any other folder is followed by one.
    return path.size() == folder.size() || (!folder.empty() && IsPathSeparator(folder.back())) ||
           IsPathSeparator(path[folder.size()]);
}

// strchr finds the terminator when asked for '\0', hence the first test.
bool IsPathSeparator(char c) { return c != '\0' && std::strchr(kPathSeparators, c) != nullptr; }

}  // namespace os

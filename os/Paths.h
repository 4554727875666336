// Splitting a path at its last folder separator (os::kPathSeparators), on every system alike.
#pragma once

#include <string>

namespace os {

// The folder that holds the path, with its trailing separator; empty for a bare name.
std::string FolderOf(const std::string& path);
// The path's last part: what follows its last separator.
std::string NameOf(const std::string& path);
// Whether `path` is `folder` or lies below it, both given as os::FinalPath gives them.
bool IsWithinFolder(const std::string& path, const std::string& folder);
// Whether the character ends a folder's name in a path.
bool IsPathSeparator(char c);

}  // namespace os

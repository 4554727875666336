// What the tool asks of the operating system besides the module scan (SharedLibraries.h). One
// implementation per platform (PlatformPosix.cpp, PlatformWin32.cpp). All text, paths
// included, is UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace envhost::platform {

// The command line's arguments as UTF-8 text, the program's name first; on Windows read from
// the system's UTF-16 command line, since argv is in the legacy code page.
std::vector<std::string> Arguments(int argc, char** argv);

// Puts standard input and output into binary mode, so that the tool writes the same bytes on
// every platform (no CR before each line end on Windows).
void UseBinaryStandardStreams();

// The environment variable's value; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Makes the folder unless it is there. Throws Failure with the system's reason.
void MakeFolder(const std::string& path);

// How reading a whole file ended.
enum class FileRead {
    kRead,        // `text` holds the file
    kCannotOpen,  // no such file, or no permission
    kCannotRead,  // no regular file, or a read failed; `reason` says why when the system does
};

// Reads the whole of a regular file into `text`. Never waits: a FIFO or a device is refused
// before any read.
FileRead ReadRegularFile(const std::string& path, std::string& text, std::string& reason);

}  // namespace envhost::platform

// What the tool asks of the operating system besides the module scan (SharedLibraries.h). One
// implementation per platform (PlatformPosix.cpp, PlatformWin32.cpp). All text, paths
// included, is UTF-8.
#pragma once

#include <cstddef>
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

// Whether standard input is a terminal (a console on Windows).
bool StandardInputIsTerminal();

// Up to `size` bytes of standard input into `data`, fewer only at its end; answers how many.
// False with errno set when a read fails.
bool ReadStandardInput(void* data, size_t size, size_t& got);

// How reading a whole file ended.
enum class FileRead {
    kRead,        // `text` holds the file
    kCannotOpen,  // no such file, or no permission
    kCannotRead,  // no regular file, or a read failed; `reason` says why when the system does
};

// Reads the whole of a regular file into `text`. Never waits: a FIFO or a device is refused
// before any read.
FileRead ReadRegularFile(const std::string& path, std::string& text, std::string& reason);

// Whether the path is a regular file that starts with exactly these `size` bytes. Never waits,
// as ReadRegularFile.
bool RegularFileStartsWith(const std::string& path, const void* start, size_t size);

}  // namespace envhost::platform

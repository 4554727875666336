// What the tool asks of the operating system besides the module scan (SharedLibraries.h). One
// implementation per platform (PlatformPosix.cpp, PlatformWin32.cpp). All text, paths
// included, is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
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

// ---- Files read by descriptor (the C runtime's on Windows); failures set errno --------------

// What an open file is.
enum class FileKind { kRegular, kFifo, kFolder, kCharacterDevice, kBlockDevice, kSocket, kOther };

// Standard input's descriptor.
int StandardInput();
// Whether standard input is a terminal (a console on Windows).
bool StandardInputIsTerminal();
// Opens the file for reading without waiting: a FIFO without a writer opens at once, and a
// terminal never becomes the controlling one. -1 when it cannot be opened.
int OpenForReading(const std::string& path);
// What the open file is, and its size in bytes when it is a regular file. False when the
// system does not say.
bool Describe(int fd, FileKind& kind, uint64_t& size);
// Makes the reads from a file opened by OpenForReading wait for data again. False on failure.
bool UseBlockingReads(int fd);
// Reads up to `size` bytes: how many (0 at the end), or -1.
int64_t ReadSome(int fd, void* data, size_t size);
// Reads up to `size` bytes from the offset of a regular file without moving where ReadSome
// reads next: how many (0 at the end), or -1.
int64_t ReadSomeAt(int fd, void* data, size_t size, uint64_t offset);
void Close(int fd);

// Whether the path is a regular file that starts with exactly these `size` bytes. Never waits.
bool RegularFileStartsWith(const std::string& path, const void* start, size_t size);

}  // namespace envhost::platform

// Inside the host core: what the project file's reading on each platform shares. Each platform
// has its own file with ProjectFile::Read and the ReadUpTo below; the sequence of a read is
// written once, in ProjectFileIO.cpp, and so is ProjectFile::Write, through AtomicFile. Not
// part of the host's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/ProjectFile.h"

namespace project_file {

// The system's text for an errno code.
std::string ErrnoText(int code);

// Reads up to `size` bytes from the open file into `data`; `done` is less than `size` only at
// the end of the file. False with errno set when a read fails. One for each platform.
bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done);

// What every platform does once a regular file of `fileSize` bytes is open as `fd`: a file
// above the limit is refused; the header is read and checked first, so that a file that is no
// project file of the known version is refused without reading the rest; then the rest is
// read, never more than the file's size, and parsed into `project`. False with a message
// naming the file (`name`, quoted) and the reason, and the kind of bytes refused in `kind`
// (kNone when the file could not be read). The caller closes the file.
bool ReadOpenFile(ProjectFile& project, int fd, uint64_t fileSize, const std::string& name, std::string& error,
                  ProjectFileError& kind);

}  // namespace project_file

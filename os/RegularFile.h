// Opening a file to read, on every system alike: a file that must be a regular file, or may
// be a FIFO too; anything else (a device, a folder) is refused without reading from it or
// waiting for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "os/Files.h"

namespace os {

enum class RegularFileOpening {
    kOpened,      // fd is open for plain blocking reads and size is the file's
    kCannotOpen,  // the system would not open it; reason is its text
    kCannotRead,  // opened, but it is no regular file or the system does not say what it is
};

// Why a file of this kind, which is no regular file, is refused: the system's text for a
// folder, "not a regular file" for anything else.
std::string NotRegularReason(FileKind kind);

// What OpenFile opened: the descriptor, what it is, and its size when it is a regular file.
struct OpenedFile {
    int fd = -1;
    FileKind kind = FileKind::kOther;
    uint64_t size = 0;
    bool described = false;  // whether the system said what the file is
};

// Opens the file at `path` for reading without waiting for a FIFO's writer: a regular file,
// and a FIFO (or a pipe named by a path) when `fifos`, for plain blocking reads (a FIFO
// without a writer then reads as empty). On kOpened the caller closes `file.fd` (os::Close);
// otherwise it is closed, and for kCannotRead `file.described` tells whether it was refused
// for its kind (reason: NotRegularReason) or because the system did not say what it is.
RegularFileOpening OpenFile(const std::string& path, bool fifos, OpenedFile& file, std::string& reason);

// Opens the regular file at `path` for reading. On kOpened the caller closes `fd` (os::Close).
RegularFileOpening OpenRegularFile(const std::string& path, int& fd, uint64_t& size, std::string& reason);

}  // namespace os

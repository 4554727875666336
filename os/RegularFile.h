// Opening a file that must be a regular file, on every system alike: a FIFO, a device or a
// folder is refused without reading from it or waiting for it.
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

// Opens the regular file at `path` for reading. On kOpened the caller closes `fd` (os::Close).
RegularFileOpening OpenRegularFile(const std::string& path, int& fd, uint64_t& size, std::string& reason);

}  // namespace os

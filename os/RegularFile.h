// Opening a file that must be a regular file, on every system alike: a FIFO, a device or a
// folder is refused without reading from it or waiting for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

enum class RegularFileOpening {
    kOpened,      // fd is open for plain blocking reads and size is the file's
    kCannotOpen,  // the system would not open it; reason is its text
    kCannotRead,  // opened, but it is no regular file or the system does not say what it is
};

// Opens the regular file at `path` for reading. On kOpened the caller closes `fd` (os::Close).
RegularFileOpening OpenRegularFile(const std::string& path, int& fd, uint64_t& size, std::string& reason);

// Whether the path is a regular file that starts with exactly these `size` bytes. Never waits.
bool RegularFileStartsWith(const std::string& path, const void* start, size_t size);

}  // namespace os

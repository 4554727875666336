#include "os/RegularFile.h"

#include <cerrno>
#include <cstring>

#include "os/Files.h"

namespace os {
namespace {

RegularFileOpening Refuse(int fd, const std::string& why, std::string& reason) {
    reason = why;
    Close(fd);
    return RegularFileOpening::kCannotRead;
}

}  // namespace

RegularFileOpening OpenRegularFile(const std::string& path, int& fd, uint64_t& size, std::string& reason) {
    // Opened without waiting, so that a FIFO without a writer is refused below instead of
    // waiting in the open.
    const int opened = OpenForReading(path);
    if (opened < 0) {
        reason = std::strerror(errno);
        return RegularFileOpening::kCannotOpen;
    }
    FileKind kind = FileKind::kOther;
    if (!Describe(opened, kind, size)) return Refuse(opened, std::strerror(errno), reason);
    if (kind == FileKind::kFolder) return Refuse(opened, std::strerror(EISDIR), reason);
    if (kind != FileKind::kRegular) return Refuse(opened, "not a regular file", reason);
    // A regular file: the reads are plain blocking reads.
    if (!UseBlockingReads(opened)) return Refuse(opened, std::strerror(errno), reason);
    fd = opened;
    return RegularFileOpening::kOpened;
}

bool RegularFileStartsWith(const std::string& path, const void* start, size_t size) {
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    FileKind kind = FileKind::kOther;
    uint64_t fileSize = 0;
    std::string bytes(size, '\0');
    const bool starts = Describe(fd, kind, fileSize) && kind == FileKind::kRegular &&
                        ReadSome(fd, bytes.data(), size) == static_cast<int64_t>(size) &&
                        std::memcmp(bytes.data(), start, size) == 0;
    Close(fd);
    return starts;
}

}  // namespace os

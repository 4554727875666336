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

std::string NotRegularReason(FileKind kind) {
    return kind == FileKind::kFolder ? std::strerror(EISDIR) : "not a regular file";
}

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
    if (kind != FileKind::kRegular) return Refuse(opened, NotRegularReason(kind), reason);
    // A regular file: the reads are plain blocking reads.
    if (!UseBlockingReads(opened)) return Refuse(opened, std::strerror(errno), reason);
    fd = opened;
    return RegularFileOpening::kOpened;
}

}  // namespace os

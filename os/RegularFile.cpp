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

RegularFileOpening OpenFile(const std::string& path, bool fifos, OpenedFile& file, std::string& reason) {
    // Opened without waiting, so that a FIFO without a writer is refused below, or read as
    // empty, instead of waiting in the open.
    const int opened = OpenForReading(path);
    if (opened < 0) {
        reason = std::strerror(errno);
        return RegularFileOpening::kCannotOpen;
    }
    file.described = Describe(opened, file.kind, file.size);
    if (!file.described) return Refuse(opened, std::strerror(errno), reason);
    if (file.kind != FileKind::kRegular && !(fifos && file.kind == FileKind::kFifo)) {
        return Refuse(opened, NotRegularReason(file.kind), reason);
    }
    // The reads are plain blocking reads.
    if (!UseBlockingReads(opened)) return Refuse(opened, std::strerror(errno), reason);
    file.fd = opened;
    return RegularFileOpening::kOpened;
}

RegularFileOpening OpenRegularFile(const std::string& path, int& fd, uint64_t& size, std::string& reason) {
    OpenedFile file;
    const RegularFileOpening opening = OpenFile(path, false, file, reason);
    fd = file.fd;
    size = file.size;
    return opening;
}

}  // namespace os

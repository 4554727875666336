// The files on Linux: POSIX descriptors, with EINTR retried.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/Files.h"
#include "os/Paths.h"

namespace os {
namespace {

// Takes the error code as an argument so that callers pass errno as the failed call left it.
std::string Reason(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::kRegular;
    if (S_ISFIFO(mode)) return FileKind::kFifo;
    if (S_ISDIR(mode)) return FileKind::kFolder;
    if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
    if (S_ISBLK(mode)) return FileKind::kBlockDevice;
    if (S_ISSOCK(mode)) return FileKind::kSocket;
    return FileKind::kOther;
}

// A signal can interrupt an open that waits, so EINTR means try again and not failure. The mode
// matters only to flags that create a file.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

mode_t UsualMode() {
    // The umask can be read only by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644.
    return 0666 & ~mask;
}

}  // namespace

// A namespace-scope const is local to its source file by default; the extern declaration in the
// header is what makes this one visible elsewhere.
const char kPathSeparators[] = "/";

int OpenForReading(const std::string& path) {
    // O_NONBLOCK stays on the descriptor after the open, so a read with no data ready can fail
    // with EAGAIN until UseBlockingReads clears it.
    return OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

bool Describe(int fd, FileKind& kind, uint64_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    kind = KindOf(info.st_mode);
    // Kinds other than a regular file report size 0.
    size = kind == FileKind::kRegular ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
}

bool UseBlockingReads(int fd) {
    // The current flags are read first so that only O_NONBLOCK is cleared and the others are kept.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Only an interrupted read is repeated; a short count goes back to the caller as it is.
int64_t ReadSome(int fd, void* data, size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

int64_t ReadSomeAt(int fd, void* data, size_t size, uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

int OpenForWriting(const std::string& path) { return OpenRetrying(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }

// The system may take fewer bytes than offered, so the loop goes on from the first byte not yet
// written. On failure, part of the data may already be in the file.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller to report.
            if (put == 0) errno = EIO;
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool SyncToDisk(int fd) { return ::fsync(fd) == 0; }

// Not retried on EINTR: Linux has released the descriptor by then, and its number may already
// belong to another file.
bool Close(int fd) { return ::close(fd) == 0; }

bool StatusOf(const std::string& path, PathStatus& status) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    status.kind = KindOf(info.st_mode);
    // Keeps the set-user-ID, set-group-ID and sticky bits along with the nine access bits, and
    // drops the file type.
    status.permissions = info.st_mode & 07777;
    return true;
}

bool FileToReplace(const std::string& path, std::string& target, std::string& reason) {
    target = path;
    struct stat info {};
    // A path that is no link, or that names nothing yet, is its own target.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    // A link to a pipe, a device or a socket (/dev/stdout, /dev/fd/N) is written through, in
    // place: such a link may name no path (pipe:[N]), and there is nothing to replace.
    struct stat followed {};
    // A dangling link fails this stat and goes on to realpath, whose errno then supplies the
    // reason.
    if (::stat(path.c_str(), &followed) == 0 && !S_ISREG(followed.st_mode) && !S_ISDIR(followed.st_mode)) return true;
    // Replace the file the link points at, not the link.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        reason = errno == ENOENT ? "it is a symbolic link to a file that does not exist"
                                 : Reason("cannot follow its symbolic link", errno);
        return false;
    }
    target = resolved;
    // With a null buffer, realpath allocates its result with malloc, so it must be freed here.
    std::free(resolved);
    return true;
}

bool FinalPath(const std::string& path, std::string& final) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    final = resolved;
    std::free(resolved);
    return true;
}

bool FinalPathOf(int fd, const std::string& path, std::string& final) {
    std::string reached;
    struct stat opened {};
    struct stat named {};
    if (!FinalPath(path, reached) || ::fstat(fd, &opened) != 0 || ::stat(reached.c_str(), &named) != 0) return false;
    // Device and inode together identify a file, so a path that now leads to another file is
    // refused, and `final` is set only after the match.
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return false;
    final = reached;
    return true;
}

int CreateUniqueFile(const std::string& stem, std::string& path) {
    // mkostemp needs the six X's at the end and overwrites them in place with the characters it
    // chose; `path` is set only on success.
    std::string pattern = stem + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) path = pattern;
    return fd;
}

bool SetPermissions(int fd, const uint32_t* permissions) {
    // The mode is set on the descriptor, where the umask does not apply; UsualMode therefore
    // subtracts it itself.
    return ::fchmod(fd, permissions != nullptr ? static_cast<mode_t>(*permissions) : UsualMode()) == 0;
}

bool RenameOver(const std::string& from, const std::string& to, bool& replaced, std::string& reason) {
    replaced = false;
    // The folder is opened before the rename, so that nothing has changed if that fails.
    const std::string folderName = FolderOf(to);
    // An empty folder name stands for the current folder.
    const int folder = OpenRetrying(folderName.empty() ? "." : folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = Reason("cannot open its folder", errno);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        reason = Reason("cannot replace it", errno);
        ::close(folder);
        return false;
    }
    replaced = true;
    // The new contents are in place; make the rename itself durable.
    const int synced = ::fsync(folder);
    // Saved before the close, which may overwrite errno.
    const int code = errno;
    ::close(folder);
    // EINVAL means that the file system cannot sync a folder, which does not count as a failure.
    // For other errors the result is false while `replaced` stays true.
    if (synced != 0 && code != EINVAL) {
        reason = Reason("syncing its folder failed", code);
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MakeFolder(const std::string& path, std::string& reason) {
    // The umask narrows 0777.
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    reason = std::strerror(errno);
    return false;
}

int StandardInput() { return STDIN_FILENO; }

int StandardOutputDescriptor() { return STDOUT_FILENO; }

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

// Linux descriptors do not translate line ends, so there is nothing to switch.
void UseBinaryMode(int /*fd*/) {}

}  // namespace os

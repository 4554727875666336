// The tool's use of the operating system on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "curvelib/ToolError.h"
#include "tools/envhost/Platform.h"

namespace envhost::platform {

// Copies the argc pointers from argv on; the null pointer that ends argv stays out.
std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseBinaryStandardStreams() {}

// The text is copied at once, since a later change of the environment may overwrite what getenv
// points to. A variable that is set but empty gives an empty string, not nothing.
std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void MakeFolder(const std::string& path) {
    // mkdir makes only the last part of the path, so a missing parent ends in the Failure. The
    // process's umask takes its bits away from 0777.
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        throw Failure("cannot make the folder '" + path + "': " + std::strerror(errno));
    }
}

int StandardInput() { return STDIN_FILENO; }

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

int OpenForReading(const std::string& path) {
    int fd;
    do {
        // O_NONBLOCK stays on the descriptor after the open, so a read from an empty FIFO that has
        // a writer fails with EAGAIN until UseBlockingReads clears it.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool Describe(int fd, FileKind& kind, uint64_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    // Every kind but a regular file reports 0. When fstat fails, neither output is touched.
    size = 0;
    if (S_ISREG(info.st_mode)) {
        kind = FileKind::kRegular;
        size = static_cast<uint64_t>(info.st_size);
    } else if (S_ISFIFO(info.st_mode)) {
        kind = FileKind::kFifo;
    } else if (S_ISDIR(info.st_mode)) {
        kind = FileKind::kFolder;
    } else if (S_ISCHR(info.st_mode)) {
        kind = FileKind::kCharacterDevice;
    } else if (S_ISBLK(info.st_mode)) {
        kind = FileKind::kBlockDevice;
    } else if (S_ISSOCK(info.st_mode)) {
        kind = FileKind::kSocket;
    } else {
        kind = FileKind::kOther;
    }
    return true;
}

bool UseBlockingReads(int fd) {
    // The flags are fetched first so that only O_NONBLOCK goes and the others stay as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int64_t ReadSome(int fd, void* data, size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        // A signal that arrives before any byte was read is no error of the file, so the read
        // starts again.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

int64_t ReadSomeAt(int fd, void* data, size_t size, uint64_t offset) {
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, as ReadSome
        // needs.
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

void Close(int fd) { ::close(fd); }

bool RegularFileStartsWith(const std::string& path, const void* start, size_t size) {
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    FileKind kind = FileKind::kOther;
    uint64_t fileSize = 0;
    std::string bytes(size, '\0');
    // The order matters: nothing is read until Describe has found a regular file. A file shorter
    // than `size` gives fewer bytes, say 3 of 4, and is refused before the comparison.
    const bool starts = Describe(fd, kind, fileSize) && kind == FileKind::kRegular &&
                        ReadSome(fd, bytes.data(), size) == static_cast<int64_t>(size) &&
                        std::memcmp(bytes.data(), start, size) == 0;
    ::close(fd);
    return starts;
}

}  // namespace envhost::platform

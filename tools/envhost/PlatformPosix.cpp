// The tool's use of the operating system on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/envhost/Platform.h"
#include "tools/envhost/ToolError.h"

namespace envhost::platform {

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseBinaryStandardStreams() {}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool ReadStandardInput(void* data, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t read = ::read(STDIN_FILENO, static_cast<char*>(data) + got, size - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return false;
        if (read == 0) break;
        got += static_cast<size_t>(read);
    }
    return true;
}

void MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        throw Failure("cannot make the folder '" + path + "': " + std::strerror(errno));
    }
}

// The file is opened without blocking, so that a FIFO without a writer is refused instead of
// waiting in open(), and then read with plain blocking reads.
FileRead ReadRegularFile(const std::string& path, std::string& text, std::string& reason) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FileRead::kCannotOpen;
    const auto fail = [&](std::string why) {
        ::close(fd);
        reason = std::move(why);
        return FileRead::kCannotRead;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail("");
    if (!S_ISREG(info.st_mode)) return fail(S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail("");
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail("");
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return FileRead::kRead;
}

bool RegularFileStartsWith(const std::string& path, const void* start, size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    std::string bytes(size, '\0');
    const bool starts = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        ::read(fd, bytes.data(), size) == static_cast<ssize_t>(size) &&
                        std::memcmp(bytes.data(), start, size) == 0;
    ::close(fd);
    return starts;
}

}  // namespace envhost::platform

// ProjectFile::Read on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/ProjectFile.h"
#include "host/ProjectFileFormat.h"
#include "host/ProjectFileIO.h"

namespace project_file {

bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace project_file

using project_file::ErrnoText;
using project_file::Quoted;
using project_file::ReadOpenFile;

bool ProjectFile::Read(const std::string& path, std::string& error) {
    const std::string name = Quoted(path);
    // Opened without blocking, so that a FIFO without a writer is refused below instead of
    // waiting in open(), and a terminal never becomes the controlling one.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "cannot open project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read project file " + name + ": " +
                (S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : "not a regular file");
        ::close(fd);
        return false;
    }
    // A regular file: the reads below are plain blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        ::close(fd);
        return false;
    }
    const bool read = ReadOpenFile(*this, fd, static_cast<uint64_t>(info.st_size), name, error);
    ::close(fd);
    return read;
}

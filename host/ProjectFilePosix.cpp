// ProjectFile::Read and ProjectFile::Write on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

namespace {

// The folder that holds the path: what comes before its last '/', or "." without one.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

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

bool ProjectFile::Write(const std::string& path, std::string& error) const {
    if (!Validate(path, error)) return false;
    const std::string name = Quoted(path);
    const std::vector<uint8_t> bytes = Serialize();

    // The temporary file sits in the target's folder, so that the rename stays on one file system.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot save project file " + name + ": cannot create a temporary file beside it: " + ErrnoText(errno);
        return false;
    }
    const auto fail = [&](const char* step, int code) {
        error = "cannot save project file " + name + ": " + step + ": " + ErrnoText(code);
        ::unlink(temp.c_str());
        return false;
    };

    // mkstemp makes the file private; give it the old file's permissions, or the usual ones.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail("cannot write the temporary file", code);
    }
    if (::close(fd) != 0) return fail("cannot write the temporary file", errno);

    // Open the folder before the rename, so that nothing has changed if that fails.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail("cannot open its folder", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::close(folder);
        return fail("cannot replace it", code);
    }
    // The new contents are in place; make the rename itself durable.
    const int synced = ::fsync(folder);
    const int code = errno;
    ::close(folder);
    if (synced != 0 && code != EINVAL) {
        error = "saved project file " + name + ", but syncing its folder failed: " + ErrnoText(code);
        return false;
    }
    return true;
}

// AtomicFile on POSIX systems: mkstemp beside the target, fsync, rename, fsync of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/AtomicFile.h"
#include "host/TemporaryFileRegistry.h"

namespace {

// A temporary file's name keeps at most this much of the target's name, so that it stays
// within the usual 255-byte limit of a file name.
constexpr size_t kMaxNameInTemporary = 200;

std::string Reason(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

// The folder that holds the path, with its trailing '/': what comes up to its last '/', or
// nothing for a name in the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const char* data, size_t size) {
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

mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& path, std::string& reason) {
    Discard();
    replaced = false;
    inPlace = false;
    if (path.empty()) {
        reason = "the name is empty";
        return false;
    }
    if (path.back() == '/') {
        reason = "the name ends with '/', so it names a folder, not a file";
        return false;
    }
    target = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // Replace the file the link points at, not the link.
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            reason = errno == ENOENT ? "it is a symbolic link to a file that does not exist"
                                     : Reason("cannot follow its symbolic link", errno);
            return false;
        }
        target = resolved;
        std::free(resolved);
    }
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        reason = "it is a folder, not a file";
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO: there are no old contents to keep.
        do {
            fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            reason = Reason("cannot open it", errno);
            return false;
        }
        inPlace = true;
        return true;
    }

    // Beside the target, so that the rename stays on one file system.
    std::string name = NameOf(target);
    if (name.size() > kMaxNameInTemporary) name.resize(kMaxNameInTemporary);
    std::string pattern = FolderOf(target) + "." + name + ".envhost-tmp-XXXXXX";
    {
        const temporary_files::SignalBlock block;
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            reason = Reason("cannot create a temporary file beside it", errno);
            return false;
        }
        temporary = pattern;
        slot = temporary_files::Register(temporary);
    }
    // mkstemp makes the file private; give it the old file's permissions, or the usual ones.
    if (::fchmod(fd, exists ? info.st_mode & 07777 : DefaultMode()) != 0) {
        reason = Reason("cannot write the temporary file", errno);
        Discard();
        return false;
    }
    return true;
}

// Writing changes the file, not the object's members, yet it is no const operation.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool AtomicFile::Write(const void* data, size_t size, std::string& reason) {
    if (fd < 0) {
        reason = "the file is not open";
        return false;
    }
    if (!WriteAll(fd, static_cast<const char*>(data), size)) {
        reason = Reason(inPlace ? "cannot write it" : "cannot write the temporary file", errno);
        return false;
    }
    return true;
}

bool AtomicFile::Commit(std::string& reason) {
    if (fd < 0) {
        reason = "the file is not open";
        return false;
    }
    if (inPlace) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            reason = Reason("cannot write it", errno);
            return false;
        }
        replaced = true;
        return true;
    }
    const auto fail = [&](const char* step, int code) {
        reason = Reason(step, code);
        Discard();
        return false;
    };
    if (::fsync(fd) != 0) return fail("cannot write the temporary file", errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot write the temporary file", errno);

    // Open the folder before the rename, so that nothing has changed if that fails.
    const std::string folderName = FolderOf(target);
    const int folder = ::open(folderName.empty() ? "." : folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail("cannot open its folder", errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::close(folder);
        return fail("cannot replace it", code);
    }
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    replaced = true;
    // The new contents are in place; make the rename itself durable.
    const int synced = ::fsync(folder);
    const int code = errno;
    ::close(folder);
    if (synced != 0 && code != EINVAL) {
        reason = Reason("syncing its folder failed", code);
        return false;
    }
    return true;
}

void AtomicFile::Discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    inPlace = false;
}

/*
 * Opens a path or standard input and reads it under a size limit, throwing InputError when
 * opening, checking or reading fails. The constructor settles the descriptor, the names for
 * messages and, for a regular file, the size. `Read` then goes forward and counts its bytes in
 * `total`, while `ReadAt` takes an offset and leaves that count alone. Both check the limit again,
 * since a pipe has no size beforehand and a file may grow.
 */
#include "tools/envhost/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/envhost/ToolError.h"

namespace envhost {
namespace {

// What the file is, for a kind the tool does not read.
const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::string SizeText(uint64_t bytes) {
    // Only whole multiples are shortened, so the text stays exact: 1610612736 bytes read "1536
    // MiB", not a rounded GiB, and 1000 stays "1000 bytes".
    if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

InputFile::InputFile(const std::string& path, const char* kind, uint64_t sizeLimit) : what(kind), limit(sizeLimit) {
    if (path == "-") {
        fd = STDIN_FILENO;
        name = "standard input";
        source = "<stdin>";
    } else {
        name = "'" + path + "'";
        source = path;
        do {
            // Without O_NONBLOCK, opening a FIFO would wait here until a writer came.
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) throw InputError("cannot open " + what + " " + name + ": " + std::strerror(errno));
        owned = true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail(std::strerror(errno));
    if (S_ISREG(info.st_mode)) {
        regular = true;
        knownSize = static_cast<uint64_t>(info.st_size);
        if (knownSize > limit) {
            Fail("it holds " + std::to_string(knownSize) + " bytes, more than the " + SizeText(limit) + " that a " +
                 what + " may hold");
        }
    } else if (owned && !S_ISFIFO(info.st_mode)) {
        Fail(std::string(KindName(info.st_mode)) + ", not a " + what);
    }
    // Opened without blocking; read with blocking reads. A FIFO that no writer holds open then
    // reads as empty.
    if (owned) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(std::strerror(errno));
    }
}

InputFile::~InputFile() {
    // Standard input was not opened here, so it stays open.
    if (owned) ::close(fd);
}

void InputFile::Fail(const std::string& reason) const {
    throw InputError("cannot read " + what + " " + name + ": " + reason);
}

size_t InputFile::Read(char* buffer, size_t size) {
    // One byte more than the limit allows tells an input that goes on beyond it.
    const uint64_t room = limit + 1 - total;
    // With a limit of 10 and 8 bytes read, `room` is 3: a third byte makes `total` 11 and fails.
    // `total` never passes `limit` on a normal return, so `room` is at least 1.
    if (size > room) size = static_cast<size_t>(room);
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(std::strerror(errno));
        total += static_cast<uint64_t>(got);
        if (total > limit) Fail("it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold");
        return static_cast<size_t>(got);
    }
}

size_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
    // A file that grows while it is read still stops at the limit.
    if (offset > limit) Fail("it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold");
    // At offset 90 of a limit of 100, a request for 64 bytes is cut to 11; getting all 11 shows
    // that the input goes on too far.
    if (size > limit + 1 - offset) size = static_cast<size_t>(limit + 1 - offset);
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(std::strerror(errno));
        if (offset + static_cast<uint64_t>(got) > limit) {
            Fail("it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold");
        }
        return static_cast<size_t>(got);
    }
}

}  // namespace envhost

#include "curvelib/InputFile.h"

#include <cerrno>
#include <cstring>

#include "curvelib/Platform.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

// What the file is, for a kind the tool does not read.
const char* KindName(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::kFolder: return "a folder";
        case platform::FileKind::kCharacterDevice: return "a character device";
        case platform::FileKind::kBlockDevice: return "a block device";
        case platform::FileKind::kSocket: return "a socket";
        default: return "not a regular file";
    }
}

}  // namespace

std::string SizeText(uint64_t bytes) {
    if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

InputFile::InputFile(const std::string& path, const char* kind, uint64_t sizeLimit) : what(kind), limit(sizeLimit) {
    if (path == "-") {
        fd = platform::StandardInput();
        name = "standard input";
        source = "<stdin>";
    } else {
        name = "'" + path + "'";
        source = path;
        fd = platform::OpenForReading(path);
        if (fd < 0) throw InputError("cannot open " + what + " " + name + ": " + std::strerror(errno));
        owned = true;
    }
    platform::FileKind fileKind = platform::FileKind::kOther;
    uint64_t size = 0;
    if (!platform::Describe(fd, fileKind, size)) Fail(std::strerror(errno));
    if (fileKind == platform::FileKind::kRegular) {
        regular = true;
        knownSize = size;
        if (knownSize > limit) {
            Fail("it holds " + std::to_string(knownSize) + " bytes, more than the " + SizeText(limit) + " that a " +
                 what + " may hold");
        }
    } else if (owned && fileKind != platform::FileKind::kFifo) {
        Fail(std::string(KindName(fileKind)) + ", not a " + what);
    }
    // Opened without blocking; read with blocking reads. A FIFO that no writer holds open then
    // reads as empty.
    if (owned && !platform::UseBlockingReads(fd)) Fail(std::strerror(errno));
}

InputFile::~InputFile() {
    if (owned) platform::Close(fd);
}

void InputFile::Fail(const std::string& reason) const {
    throw InputError("cannot read " + what + " " + name + ": " + reason);
}

size_t InputFile::Read(char* buffer, size_t size) {
    // One byte more than the limit allows tells an input that goes on beyond it.
    const uint64_t room = limit + 1 - total;
    if (size > room) size = static_cast<size_t>(room);
    const int64_t got = platform::ReadSome(fd, buffer, size);
    if (got < 0) Fail(std::strerror(errno));
    total += static_cast<uint64_t>(got);
    if (total > limit) Fail("it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold");
    return static_cast<size_t>(got);
}

size_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
    // A file that grows while it is read still stops at the limit.
    if (offset > limit) Fail("it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold");
    if (size > limit + 1 - offset) size = static_cast<size_t>(limit + 1 - offset);
    const int64_t got = platform::ReadSomeAt(fd, buffer, size, offset);
    if (got < 0) Fail(std::strerror(errno));
    if (offset + static_cast<uint64_t>(got) > limit) {
        Fail("it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold");
    }
    return static_cast<size_t>(got);
}

}  // namespace envhost

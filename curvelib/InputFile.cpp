#include "curvelib/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "curvelib/OutputFile.h"
#include "curvelib/Platform.h"
#include "curvelib/ToolError.h"
#include "os/RegularFile.h"

namespace envhost {
namespace {

constexpr const char* kStandardInputSource = "<stdin>";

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

std::string ToolHoldsTooMuch(uint64_t size, uint64_t limit, const std::string& what) {
    return "it holds " + std::to_string(size) + " bytes, more than the " + SizeText(limit) + " that a " + what +
           " may hold";
}

std::string ToolGoesOn(uint64_t limit, const std::string& what) {
    return "it goes on beyond the " + SizeText(limit) + " that a " + what + " may hold";
}

}  // namespace

std::string KindNotRead(os::FileKind kind, const std::string& what) {
    return std::string(KindName(kind)) + ", not a " + what;
}

const InputWording kToolWording = {KindNotRead, ToolHoldsTooMuch, ToolGoesOn};

std::string InputName(const std::string& path) { return path == kStandardStream ? kStandardInputSource : path; }

std::string SizeText(uint64_t bytes) {
    if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

InputFile::InputFile(const std::string& path, const InputRules& rules, SizeCheck check)
    : what(rules.kind), source(InputName(path)), limit(rules.sizeLimit), wording(rules.wording) {
    platform::FileKind kind = platform::FileKind::kOther;
    uint64_t size = 0;
    if (path == kStandardStream) {
        // Standard input is read whatever it is, but a terminal where the rules refuse one:
        // the shell gave it.
        fd = platform::StandardInput();
        name = rules.standardInputName;
        if (rules.terminalRefusal != nullptr && platform::StandardInputIsTerminal()) Fail(rules.terminalRefusal);
        if (!platform::Describe(fd, kind, size)) Fail(std::strerror(errno));
    } else {
        name = "'" + path + "'";
        os::OpenedFile file;
        std::string reason;
        switch (os::OpenFile(path, rules.readsFifos, file, reason)) {
            case os::RegularFileOpening::kCannotOpen:
                throw InputError("cannot open " + what + " " + name + ": " + reason);
            case os::RegularFileOpening::kCannotRead: Fail(file.described ? wording->notRead(file.kind, what) : reason);
            case os::RegularFileOpening::kOpened: break;
        }
        fd = file.fd;
        owned = true;
        kind = file.kind;
        size = file.size;
    }
    regular = kind == platform::FileKind::kRegular;
    knownSize = regular ? size : 0;
    if (check == SizeCheck::kAtOpen && knownSize > limit) {
        if (owned) platform::Close(fd);
        Fail(wording->holdsTooMuch(knownSize, limit, what));
    }
}

void InputFile::ReadAs(const InputRules& rules) {
    what = rules.kind;
    limit = rules.sizeLimit;
    wording = rules.wording;
    if (!owned) name = rules.standardInputName;
    if (knownSize > limit) Fail(wording->holdsTooMuch(knownSize, limit, what));
}

bool InputFile::FinalPath(std::string& final) const { return owned && os::FinalPathOf(fd, source, final); }

InputFile::~InputFile() {
    if (owned) platform::Close(fd);
}

std::string InputFile::Refusal(const std::string& kind, const std::string& reason) const {
    const bool asFile = owned || name.rfind('\'', 0) == 0;
    return "cannot read " + kind + (asFile ? " " : " from ") + name + ": " + reason;
}

void InputFile::Fail(const std::string& reason) const { throw InputError(Refusal(what, reason)); }

void InputFile::FailBeyondLimit() const { Fail(wording->goesOn(limit, what)); }

std::string InputFile::Peek(size_t count) {
    std::string bytes(count, '\0');
    size_t got = 0;
    if (regular) {
        while (got < count) {
            const size_t step = ReadAt(got, bytes.data() + got, count - got);
            if (step == 0) break;
            got += step;
        }
    } else {
        // A stream's bytes are kept for Read, which gives them out first.
        while (peeked.size() < count) {
            char chunk[256];
            const size_t step = ReadFromFile(chunk, std::min(sizeof chunk, count - peeked.size()));
            if (step == 0) break;
            peeked.append(chunk, step);
        }
        got = std::min(count, peeked.size() - peekedUsed);
        std::memcpy(bytes.data(), peeked.data() + peekedUsed, got);
    }
    bytes.resize(got);
    return bytes;
}

size_t InputFile::Read(char* buffer, size_t size) {
    if (peekedUsed < peeked.size()) {
        const size_t count = std::min(size, peeked.size() - peekedUsed);
        std::memcpy(buffer, peeked.data() + peekedUsed, count);
        peekedUsed += count;
        return count;
    }
    return ReadFromFile(buffer, size);
}

size_t InputFile::ReadFromFile(char* buffer, size_t size) {
    // One byte more than the limit allows tells an input that goes on beyond it.
    const uint64_t room = limit + 1 - total;
    if (size > room) size = static_cast<size_t>(room);
    const int64_t got = platform::ReadSome(fd, buffer, size);
    if (got < 0) Fail(std::strerror(errno));
    total += static_cast<uint64_t>(got);
    if (total > limit) FailBeyondLimit();
    return static_cast<size_t>(got);
}

std::string InputFile::ReadAll() {
    // A regular file's bytes go straight into a string of its size (one byte more, to see its
    // end). A stream's, and those of a file that grew meanwhile, grow one block by realloc and
    // are copied once: a string grown by doubling would hold up to three times the bytes while
    // it moved them, so that a stream read to its limit ran out of memory before it was refused.
    std::string bytes(regular ? static_cast<size_t>(std::min(knownSize, limit)) + 1 : 0, '\0');
    size_t used = 0;
    while (used < bytes.size()) {
        const size_t got = Read(bytes.data() + used, bytes.size() - used);
        if (got == 0) break;
        used += got;
    }
    if (used < bytes.size()) {
        bytes.resize(used);
        return bytes;
    }
    const GrownBytes rest = ReadAllGrowing();
    bytes.append(rest.data.get(), rest.size);
    return bytes;
}

void FreeBytes::operator()(char* bytes) const { std::free(bytes); }

GrownBytes InputFile::ReadAllGrowing() {
    constexpr uint64_t kFirstBlock = uint64_t{1} << 16;
    GrownBytes read;
    uint64_t capacity = 0;
    const uint64_t wanted = regular ? std::min(knownSize, limit) + 1 : kFirstBlock;
    for (;;) {
        if (read.size == capacity) {
            // Read stops one byte past the limit, so no more is ever kept.
            const uint64_t next = std::min(std::max(wanted, capacity * 2), limit + 1);
            if (next <= capacity) FailBeyondLimit();
            char* grown = static_cast<char*>(std::realloc(read.data.get(), static_cast<size_t>(next)));
            if (grown == nullptr) throw std::bad_alloc();
            static_cast<void>(read.data.release());
            read.data.reset(grown);
            capacity = next;
        }
        const size_t got = Read(read.data.get() + read.size, static_cast<size_t>(capacity - read.size));
        if (got == 0) return read;
        read.size += got;
    }
}

size_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
    // A file that grows while it is read still stops at the limit.
    if (offset > limit) FailBeyondLimit();
    if (size > limit + 1 - offset) size = static_cast<size_t>(limit + 1 - offset);
    const int64_t got = platform::ReadSomeAt(fd, buffer, size, offset);
    if (got < 0) Fail(std::strerror(errno));
    if (offset + static_cast<uint64_t>(got) > limit) FailBeyondLimit();
    return static_cast<size_t>(got);
}

}  // namespace envhost

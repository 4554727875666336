// AtomicFile over the OS layer: a unique file beside the target, flushed to the disk, then
// renamed over the target.
#include "host/AtomicFile.h"

#include <cerrno>
#include <cstring>

#include "host/TemporaryFileRegistry.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "os/Process.h"

namespace {

// A temporary file's name keeps at most this much of the target's name, so that it stays
// within the usual 255-byte limit of a file name.
constexpr size_t kMaxNameInTemporary = 200;

std::string Reason(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

}  // namespace

AtomicFile::AtomicFile(std::string temporaryTag) : tag(std::move(temporaryTag)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& path, std::string& reason) {
    Discard();
    replaced = false;
    if (path.empty()) {
        reason = "the name is empty";
        return false;
    }
    if (os::IsPathSeparator(path.back())) {
        reason = std::string("the name ends with '") + path.back() + "', so it names a folder, not a file";
        return false;
    }
    if (!os::FileToReplace(path, target, reason)) return false;
    os::PathStatus status;
    const bool exists = os::StatusOf(target, status);
    if (exists && status.kind == os::FileKind::kFolder) {
        reason = "it is a folder, not a file";
        return false;
    }
    if (!exists || status.kind != os::FileKind::kRegular) {
        bool refused = false;
        if (OpenInPlace(exists, refused, reason)) return true;
        if (refused) return false;
    }
    return CreateTemporary(exists ? &status.permissions : nullptr, reason);
}

// A device or a FIFO has no old contents to keep, and is written directly. Some devices (NUL on
// Windows) are no file that the status finds: opened, they say what they are.
bool AtomicFile::OpenInPlace(bool exists, bool& refused, std::string& reason) {
    const int opened = os::OpenForWriting(target);
    if (opened < 0) {
        refused = exists;
        if (refused) reason = Reason("cannot open it", errno);
        return false;
    }
    os::FileKind kind = os::FileKind::kOther;
    uint64_t size = 0;
    if (os::Describe(opened, kind, size) && kind != os::FileKind::kRegular) {
        fd = opened;
        inPlace = true;
        return true;
    }
    os::Close(opened);
    return false;
}

// Beside the target, so that the rename stays on one file system.
bool AtomicFile::CreateTemporary(const uint32_t* oldPermissions, std::string& reason) {
    std::string name = os::NameOf(target);
    if (name.size() > kMaxNameInTemporary) name.resize(kMaxNameInTemporary);
    const std::string stem = os::FolderOf(target) + "." + name + "." + tag + "-";
    {
        // Blocked until the file is recorded, so that a signal never leaves it unrecorded.
        const os::TerminationSignalBlock block;
        fd = os::CreateUniqueFile(stem, temporary);
        if (fd < 0) {
            reason = Reason("cannot create a temporary file beside it", errno);
            temporary.clear();
            return false;
        }
        slot = temporary_files::Register(temporary);
    }
    // A unique file is private; give it the old file's permissions, or the usual ones.
    if (!os::SetPermissions(fd, oldPermissions)) {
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
    if (!os::WriteAll(fd, data, size)) {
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
        const bool closed = os::Close(fd);
        fd = -1;
        if (!closed) {
            reason = Reason("cannot write it", errno);
            return false;
        }
        replaced = true;
        return true;
    }
    const bool synced = os::SyncToDisk(fd);
    const int code = errno;
    const bool closed = os::Close(fd);
    fd = -1;
    if (!synced || !closed) {
        reason = Reason("cannot write the temporary file", synced ? errno : code);
        Discard();
        return false;
    }
    const bool done = os::RenameOver(temporary, target, replaced, reason);
    if (!replaced) {
        Discard();
        return false;
    }
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    return done;
}

void AtomicFile::Discard() {
    if (fd >= 0) os::Close(fd);
    fd = -1;
    if (!temporary.empty()) os::RemoveFile(temporary);
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    inPlace = false;
}

// AtomicFile on Windows, through the C runtime's file calls and MoveFileEx. Symbolic links are
// not followed here: MoveFileEx replaces the link itself.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/AtomicFile.h"
#include "host/TemporaryFileRegistry.h"

// <windows.h> defines a GUID of its own, which clashes with the host's; declare the two calls
// needed from it instead.
extern "C" __declspec(dllimport) int __stdcall MoveFileExA(const char* existing, const char* replacement,
                                                           unsigned long flags);
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);

namespace {

constexpr unsigned long kMoveReplaceExisting = 0x1;  // MOVEFILE_REPLACE_EXISTING
constexpr unsigned long kMoveWriteThrough = 0x8;     // MOVEFILE_WRITE_THROUGH
// Keeps the whole temporary name within the usual 255 characters: a dot, 200 of the target's name,
// 13 for the fixed middle part, then at most ten digits, a hyphen and ten digits make 235.
constexpr size_t kMaxNameInTemporary = 200;

std::string Reason(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The separator stays on, so that folder plus name gives back the path: "out/a\b.txt" splits into
// "out/a\" and "b.txt". A bare name gives an empty folder, meaning the current one.
std::string FolderOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NameOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& path, std::string& reason) {
    // Drops an unfinished replacement from an earlier Open. It also sets fd to -1, which the loop
    // that creates the temporary file starts from.
    Discard();
    replaced = false;
    inPlace = false;
    if (path.empty()) {
        reason = "the name is empty";
        return false;
    }
    if (path.back() == '/' || path.back() == '\\') {
        reason = "the name ends with a folder separator, so it names a folder, not a file";
        return false;
    }
    target = path;
    struct _stat64 info {};
    const bool exists = ::_stat64(target.c_str(), &info) == 0;
    if (exists && (info.st_mode & _S_IFMT) == _S_IFDIR) {
        reason = "it is a folder, not a file";
        return false;
    }
    if (exists && (info.st_mode & _S_IFMT) != _S_IFREG) {
        // A device such as NUL: there are no old contents to keep.
        fd = ::_open(target.c_str(), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            reason = Reason("cannot open it", errno);
            return false;
        }
        inPlace = true;
        return true;
    }

    // A new file beside the target: the process id and a counter make the name unique, and
    // _O_EXCL refuses a name that exists.
    static unsigned counter = 0;
    std::string name = NameOf(target);
    if (name.size() > kMaxNameInTemporary) name.resize(kMaxNameInTemporary);
    const std::string stem = FolderOf(target) + "." + name + ".envhost-tmp-" + std::to_string(::_getpid()) + "-";
    // A name that is taken leads to another try; a different error ends the loop at once, with its
    // errno kept for the message.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = stem + std::to_string(++counter);
        fd = ::_open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = Reason("cannot create a temporary file beside it", errno);
        // The last name tried may belong to another program's file; left set, it would make
        // Discard delete that file.
        temporary.clear();
        return false;
    }
    slot = temporary_files::Register(temporary);
    return true;
}

// On failure part of the bytes may already be written and the file stays open, so the caller must
// go on to Discard, not Commit.
bool AtomicFile::Write(const void* data, size_t size, std::string& reason) {
    if (fd < 0) {
        reason = "the file is not open";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // _write takes an unsigned count but answers an int, so each call is held to 1 << 30
        // bytes: 3 GiB takes at least three rounds. An answer of 0 counts as a failure, since the
        // loop would not advance.
        const int put = ::_write(fd, bytes, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
        if (put <= 0) {
            reason = Reason(inPlace ? "cannot write it" : "cannot write the temporary file", errno);
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool AtomicFile::Commit(std::string& reason) {
    if (fd < 0) {
        reason = "the file is not open";
        return false;
    }
    if (inPlace) {
        const int closed = ::_close(fd);
        fd = -1;
        if (closed != 0) {
            reason = Reason("cannot write it", errno);
            return false;
        }
        replaced = true;
        return true;
    }
    if (::_commit(fd) != 0) {
        reason = Reason("cannot write the temporary file", errno);
        Discard();
        return false;
    }
    // Closed before the move, since Windows does not rename a file that this descriptor holds
    // open. fd is cleared even when closing fails, so that Discard does not close it twice.
    const int closed = ::_close(fd);
    fd = -1;
    if (closed != 0) {
        reason = Reason("cannot write the temporary file", errno);
        Discard();
        return false;
    }
    if (MoveFileExA(temporary.c_str(), target.c_str(), kMoveReplaceExisting | kMoveWriteThrough) == 0) {
        // The error is read before Discard, whose own system calls could overwrite it.
        reason = "cannot replace it: system error " + std::to_string(GetLastError());
        Discard();
        return false;
    }
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    replaced = true;
    return true;
}

// Closes before deleting, as Windows refuses to delete a file held open this way. For a device
// only the descriptor is closed, since `temporary` is empty. `replaced` is left alone, so
// Replaced() still answers after a Commit.
void AtomicFile::Discard() {
    if (fd >= 0) ::_close(fd);
    fd = -1;
    if (!temporary.empty()) ::_unlink(temporary.c_str());
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    inPlace = false;
}

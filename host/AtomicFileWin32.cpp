// AtomicFile on Windows, through the C runtime's wide file calls, which report errors as errno
// does elsewhere, and MoveFileExW for the replace. Paths are UTF-8 and reach the system in
// UTF-16. Symbolic links are not followed here: MoveFileExW replaces the link itself.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/AtomicFile.h"
#include "host/TemporaryFileRegistry.h"
#include "host/WideText.h"

namespace {

constexpr size_t kMaxNameInTemporary = 200;

std::string Reason(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string FolderOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NameOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Six letters and digits for a number, as in the names that mkstemp makes.
std::string SixCharacters(uint64_t number) {
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text(6, 'a');
    for (char& c : text) {
        c = kCharacters[number % (sizeof kCharacters - 1)];
        number /= sizeof kCharacters - 1;
    }
    return text;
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
    if (path.back() == '/' || path.back() == '\\') {
        reason = std::string("the name ends with '") + path.back() + "', so it names a folder, not a file";
        return false;
    }
    target = path;
    const std::optional<std::wstring> wideTarget = WideFromUtf8(target);
    if (!wideTarget) {
        reason = "the name is not valid UTF-8";
        return false;
    }
    struct _stat64 info {};
    const bool exists = ::_wstat64(wideTarget->c_str(), &info) == 0;
    if (exists && (info.st_mode & _S_IFMT) == _S_IFDIR) {
        reason = "it is a folder, not a file";
        return false;
    }
    // A device (NUL, CON) or a pipe has no old contents to keep, and is no file that _wstat64
    // finds: opened as it is, it says what it is.
    if (!exists || (info.st_mode & _S_IFMT) != _S_IFREG) {
        const int opened = ::_wopen(wideTarget->c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
        if (opened >= 0) {
            if (::_fstat64(opened, &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) {
                fd = opened;
                inPlace = true;
                return true;
            }
            ::_close(opened);
        } else if (exists) {
            reason = Reason("cannot open it", errno);
            return false;
        }
    }

    // A new file beside the target, named as mkstemp names them elsewhere: six characters made
    // from the process id and a counter, and _O_EXCL refuses a name that exists.
    static unsigned counter = 0;
    std::string name = NameOf(target);
    if (name.size() > kMaxNameInTemporary) name.resize(kMaxNameInTemporary);
    const std::string stem = FolderOf(target) + "." + name + ".envhost-tmp-";
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = stem + SixCharacters(static_cast<uint64_t>(::_getpid()) * 7919u + ++counter);
        fd = ::_wopen(WideFromUtf8(temporary)->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                      _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = Reason("cannot create a temporary file beside it", errno);
        temporary.clear();
        return false;
    }
    slot = temporary_files::Register(temporary);
    return true;
}

bool AtomicFile::Write(const void* data, size_t size, std::string& reason) {
    if (fd < 0) {
        reason = "the file is not open";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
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
    const int closed = ::_close(fd);
    fd = -1;
    if (closed != 0) {
        reason = Reason("cannot write the temporary file", errno);
        Discard();
        return false;
    }
    // The rename replaces the old file in one step, and returns only once it is on the disk.
    if (MoveFileExW(WideFromUtf8(temporary)->c_str(), WideFromUtf8(target)->c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        reason = "cannot replace it: " + SystemErrorText(GetLastError());
        Discard();
        return false;
    }
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    replaced = true;
    return true;
}

void AtomicFile::Discard() {
    if (fd >= 0) ::_close(fd);
    fd = -1;
    if (!temporary.empty()) ::_wunlink(WideFromUtf8(temporary)->c_str());
    temporary_files::Unregister(slot);
    slot = -1;
    temporary.clear();
    inPlace = false;
}

// The files on Windows: the C runtime's wide calls, which report errors as errno does
// elsewhere, with every path in UTF-16 at the system's calls.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/Files.h"
#include "os/WideTextWindows.h"

namespace os {
namespace {

constexpr size_t kLargestTransfer = 1u << 30;  // _read and _write take an unsigned count

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder cannot be opened as a file; opened as a folder, it has a descriptor all the same.
int OpenFolder(const std::wstring& path) {
    HANDLE folder = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        errno = EACCES;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(folder), _O_RDONLY);
    if (fd < 0) CloseHandle(folder);
    return fd;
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

const char kPathSeparators[] = "/\\";

int OpenForReading(const std::string& path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        errno = EINVAL;
        return -1;
    }
    if (IsFolder(*wide)) return OpenFolder(*wide);
    return ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool Describe(int fd, FileKind& kind, uint64_t& size) {
    size = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION information{};
            if (GetFileInformationByHandle(handle, &information) != 0) {
                const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                kind = folder ? FileKind::kFolder : FileKind::kRegular;
                if (!folder) size = static_cast<uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
                return true;
            }
            // Wine gives no file information for an inherited standard input; the C runtime
            // still knows the file.
            struct _stat64 info {};
            if (::_fstat64(fd, &info) != 0) return false;
            const bool folder = (info.st_mode & _S_IFMT) == _S_IFDIR;
            kind = folder ? FileKind::kFolder : FileKind::kRegular;
            if (!folder) size = static_cast<uint64_t>(info.st_size);
            return true;
        }
        case FILE_TYPE_PIPE: kind = FileKind::kFifo; return true;
        case FILE_TYPE_CHAR: kind = FileKind::kCharacterDevice; return true;
        default: kind = FileKind::kOther; return true;
    }
}

// Windows' reads of a file opened as above wait for data already.
bool UseBlockingReads(int /*fd*/) { return true; }

int64_t ReadSome(int fd, void* data, size_t size) {
    return ::_read(fd, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
}

int64_t ReadSomeAt(int fd, void* data, size_t size, uint64_t offset) {
    const __int64 position = ::_lseeki64(fd, 0, SEEK_CUR);
    if (position < 0 || ::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
    const int got = ::_read(fd, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
    const int code = errno;
    if (::_lseeki64(fd, position, SEEK_SET) < 0) return -1;
    errno = code;
    return got;
}

int OpenForWriting(const std::string& path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        errno = EINVAL;
        return -1;
    }
    return ::_wopen(wide->c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const int put = ::_write(fd, bytes, static_cast<unsigned>(std::min(size, kLargestTransfer)));
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool SyncToDisk(int fd) { return ::_commit(fd) == 0; }

bool Close(int fd) { return ::_close(fd) == 0; }

bool StatusOf(const std::string& path, PathStatus& status) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    struct _stat64 info {};
    if (!wide || ::_wstat64(wide->c_str(), &info) != 0) return false;
    const auto type = info.st_mode & _S_IFMT;
    status.kind = type == _S_IFREG   ? FileKind::kRegular
                  : type == _S_IFDIR ? FileKind::kFolder
                  : type == _S_IFCHR ? FileKind::kCharacterDevice
                                     : FileKind::kOther;
    status.permissions = 0;
    return true;
}

bool FileToReplace(const std::string& path, std::string& target, std::string& reason) {
    target = path;
    if (WideFromUtf8(path)) return true;
    reason = "the name is not valid UTF-8";
    return false;
}

namespace {

// The final path of an open handle, which the system gives with every link and junction
// followed; its "\\?\" prefix is dropped.
bool FinalPathOfHandle(HANDLE file, std::string& final) {
    std::wstring text(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, text.data(), static_cast<DWORD>(text.size()), VOLUME_NAME_DOS);
    if (length >= text.size()) {
        text.resize(length);
        length = GetFinalPathNameByHandleW(file, text.data(), static_cast<DWORD>(text.size()), VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= text.size()) return false;
    text.resize(length);
    const std::wstring prefix = L"\\\\?\\";
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    final = Utf8FromWide(text.data(), text.size());
    return true;
}

}  // namespace

// The final path of a handle opened on the path.
bool FinalPath(const std::string& path, std::string& final) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) return false;
    HANDLE file = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool found = FinalPathOfHandle(file, final);
    CloseHandle(file);
    return found;
}

bool FinalPathOf(int fd, const std::string& /*path*/, std::string& final) {
    const intptr_t handle = _get_osfhandle(fd);
    return handle != -1 && FinalPathOfHandle(reinterpret_cast<HANDLE>(handle), final);
}

// Named as mkstemp names them elsewhere: six characters made from the process id and a
// counter, and _O_EXCL refuses a name that exists.
int CreateUniqueFile(const std::string& stem, std::string& path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + SixCharacters(static_cast<uint64_t>(::_getpid()) * 7919u + ++counter);
        const std::optional<std::wstring> wide = WideFromUtf8(name);
        if (!wide) {
            errno = EINVAL;
            return -1;
        }
        const int fd =
            ::_wopen(wide->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            path = name;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    return -1;
}

bool SetPermissions(int /*fd*/, const uint32_t* /*permissions*/) { return true; }

// The rename replaces the old file in one step, and returns only once it is on the disk.
bool RenameOver(const std::string& from, const std::string& to, bool& replaced, std::string& reason) {
    replaced = MoveFileExW(WideFromUtf8(from)->c_str(), WideFromUtf8(to)->c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) reason = "cannot replace it: " + SystemErrorText(GetLastError());
    return replaced;
}

bool RemoveFile(const std::string& path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    return wide && ::_wunlink(wide->c_str()) == 0;
}

bool MakeFolder(const std::string& path, std::string& reason) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        reason = "the name is not valid UTF-8";
        return false;
    }
    if (CreateDirectoryW(wide->c_str(), nullptr) != 0) return true;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS) return true;
    reason = SystemErrorText(code);
    return false;
}

int StandardInput() { return _fileno(stdin); }

int StandardOutputDescriptor() { return _fileno(stdout); }

bool IsTerminal(int fd) { return _isatty(fd) != 0; }

void UseBinaryMode(int fd) { _setmode(fd, _O_BINARY); }

}  // namespace os

// The tool's use of the operating system on Windows, with every path and argument in UTF-16
// at the system's calls. Files are read through the C runtime's descriptors, which report
// errors as errno does elsewhere.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "curvelib/ToolError.h"
#include "host/WideText.h"
#include "tools/envhost/Platform.h"

namespace envhost::platform {
namespace {

// 1073741824 bytes, which also fits the int that _read returns. A larger request is answered with
// a partial read, so a caller that wants more has to read again.
constexpr size_t kLargestRead = 1u << 30;  // _read takes an unsigned count

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the system's split of the command line and the C runtime's disagree on the count, the
    // runtime's arguments are taken as they stand.
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
    // CommandLineToArgvW puts the pointers and the texts into one block, so this one call frees
    // both, and only after the last text was converted.
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardStreams() {
    // Text still in the buffers goes out first, under the mode in which it was written; the new
    // mode holds for what follows.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const std::optional<std::wstring> wideName = WideFromUtf8(name);
    if (!wideName) return std::nullopt;
    // Without a buffer the call answers the size with the terminating null, the second call the
    // length without it: "abc" gives 4, then 3. A variable that is set but empty gives 1, then 0,
    // and so differs from one that is not set.
    const DWORD size = GetEnvironmentVariableW(wideName->c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName->c_str(), value.data(), size);
    // An answer that is not below the size means that the value grew between the two calls and was
    // not copied.
    if (length >= size) return std::nullopt;
    value.resize(length);
    return Utf8FromWide(value);
}

void MakeFolder(const std::string& path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) throw Failure("cannot make the folder '" + path + "': the name is not valid UTF-8");
    // Makes only the last part of the path; a missing parent ends in the Failure.
    if (CreateDirectoryW(wide->c_str(), nullptr) == 0) {
        // Fetched before anything else, since a later system call may replace the code.
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS) {
            throw Failure("cannot make the folder '" + path + "': " + SystemErrorText(code));
        }
    }
}

int StandardInput() { return _fileno(stdin); }

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

int OpenForReading(const std::string& path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        // Failures are reported through errno, and no C runtime call has set it at this point.
        errno = EINVAL;
        return -1;
    }
    // A folder cannot be opened as a file here; open it as a folder, so that Describe names it.
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so it must be ruled out
    // first. A path that does not exist then goes on to _wopen, which sets errno.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Access 0 allows
        // questions about it but no reading, which is enough for Describe.
        HANDLE folder = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE) {
            errno = EACCES;
            return -1;
        }
        // On success the descriptor owns the handle, and Close ends both. Only when no descriptor
        // was made must the handle be closed here.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(folder), _O_RDONLY);
        if (fd < 0) CloseHandle(folder);
        return fd;
    }
    // _O_BINARY keeps CR LF pairs as they are and keeps a Ctrl-Z byte from ending the file.
    // _O_NOINHERIT keeps the descriptor from child processes.
    return ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool Describe(int fd, FileKind& kind, uint64_t& size) {
    size = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    // The system tells only disk, pipe and character files apart, so kBlockDevice and kSocket are
    // not answered here; a socket counts as a pipe.
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION information{};
            if (GetFileInformationByHandle(handle, &information) != 0) {
                const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                kind = folder ? FileKind::kFolder : FileKind::kRegular;
                // The high half is widened before the shift, since a 32-bit value cannot be
                // shifted by 32. High 1 and low 5 give 4294967301.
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
    return ::_read(fd, data, static_cast<unsigned>(std::min(size, kLargestRead)));
}

int64_t ReadSomeAt(int fd, void* data, size_t size, uint64_t offset) {
    // The read moves the descriptor's one position, so it is noted here and put back afterwards.
    // Until then another thread must not read from the same descriptor.
    const __int64 position = ::_lseeki64(fd, 0, SEEK_CUR);
    if (position < 0 || ::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
    const int got = ::_read(fd, data, static_cast<unsigned>(std::min(size, kLargestRead)));
    // Kept over the seek back, which may change errno, so that the caller sees the read's own
    // error. If the seek back fails, the answer is -1 even when bytes were read, because ReadSome
    // would go on at the wrong place.
    const int code = errno;
    if (::_lseeki64(fd, position, SEEK_SET) < 0) return -1;
    errno = code;
    return got;
}

void Close(int fd) { ::_close(fd); }

bool RegularFileStartsWith(const std::string& path, const void* start, size_t size) {
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    FileKind kind = FileKind::kOther;
    uint64_t fileSize = 0;
    std::string bytes(size, '\0');
    // Describe comes first so that only a disk file is read; a read from a pipe could wait for
    // data. A file shorter than `size` fails the count before the bytes are compared.
    const bool starts = Describe(fd, kind, fileSize) && kind == FileKind::kRegular &&
                        ReadSome(fd, bytes.data(), size) == static_cast<int64_t>(size) &&
                        std::memcmp(bytes.data(), start, size) == 0;
    ::_close(fd);
    return starts;
}

}  // namespace envhost::platform

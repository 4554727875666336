// ProjectFile::Read and ProjectFile::Write on Windows: the C runtime's wide file calls, which
// report errors as errno does elsewhere, and MoveFileExW for the atomic replace. Paths are
// UTF-8 and reach the system in UTF-16.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "host/ProjectFile.h"
#include "host/ProjectFileFormat.h"
#include "host/ProjectFileIO.h"
#include "host/WideText.h"

namespace project_file {

bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const int got = ::_read(fd, data + done, static_cast<unsigned>(std::min<size_t>(size - done, 1u << 30)));
        if (got < 0) return false;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace project_file

using project_file::ErrnoText;
using project_file::Quoted;
using project_file::ReadOpenFile;
using project_file::Str;

namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const int put = ::_write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
        if (put <= 0) return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool ProjectFile::Read(const std::string& path, std::string& error) {
    const std::string name = Quoted(path);
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        error = "cannot open project file " + name + ": the name is not valid UTF-8";
        return false;
    }
    // A folder cannot be opened as a file here; say so as a POSIX system would.
    if (IsFolder(*wide)) {
        error = "cannot read project file " + name + ": " + ErrnoText(EISDIR);
        return false;
    }
    const int fd = ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        error = "cannot open project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        ::_close(fd);
        return false;
    }
    // Pipes and devices (CON, NUL) are no regular files, and a read from them may wait.
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        error = "cannot read project file " + name + ": not a regular file";
        ::_close(fd);
        return false;
    }
    const bool read = ReadOpenFile(*this, fd, static_cast<uint64_t>(info.st_size), name, error);
    ::_close(fd);
    return read;
}

bool ProjectFile::Write(const std::string& path, std::string& error) const {
    if (!Validate(path, error)) return false;
    const std::string name = Quoted(path);
    const std::optional<std::wstring> target = WideFromUtf8(path);
    if (!target) {
        error = "cannot save project file " + name + ": the name is not valid UTF-8";
        return false;
    }
    const std::vector<uint8_t> bytes = Serialize();

    // A new file beside the target, on the same volume, so that the replace is a rename: the
    // process id and a counter make the name unique, and _O_EXCL refuses a name that exists.
    static unsigned counter = 0;
    std::wstring temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = *target + *WideFromUtf8(".tmp-" + Str(static_cast<uint64_t>(::_getpid())) + "-" + Str(++counter));
        fd = ::_wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot save project file " + name + ": cannot create a temporary file beside it: " + ErrnoText(errno);
        return false;
    }
    const auto fail = [&](const char* step, const std::string& why) {
        error = "cannot save project file " + name + ": " + step + ": " + why;
        ::_wunlink(temp.c_str());
        return false;
    };
    // _commit flushes the file to the disk (FlushFileBuffers).
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::_commit(fd) != 0) {
        const int code = errno;
        ::_close(fd);
        return fail("cannot write the temporary file", ErrnoText(code));
    }
    if (::_close(fd) != 0) return fail("cannot write the temporary file", ErrnoText(errno));

    // The rename replaces the old file in one step, and returns only once it is on the disk.
    // A folder in the target's place is refused as a POSIX system refuses it.
    if (IsFolder(*target)) return fail("cannot replace it", ErrnoText(EISDIR));
    if (MoveFileExW(temp.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        return fail("cannot replace it", SystemErrorText(GetLastError()));
    }
    return true;
}

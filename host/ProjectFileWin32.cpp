// ProjectFile::Read on Windows: the C runtime's wide file calls, which report errors as errno
// does elsewhere. Paths are UTF-8 and reach the system in UTF-16.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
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

namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

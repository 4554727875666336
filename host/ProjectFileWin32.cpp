// ProjectFile::Read and ProjectFile::Write on Windows, through the C runtime's file calls and
// MoveFileEx.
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

// <windows.h> defines a GUID of its own, which clashes with the host's; declare the two calls
// needed from it instead.
extern "C" __declspec(dllimport) int __stdcall MoveFileExA(const char* existing, const char* replacement,
                                                           unsigned long flags);
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);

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

constexpr unsigned long kMoveReplaceExisting = 0x1;  // MOVEFILE_REPLACE_EXISTING
constexpr unsigned long kMoveWriteThrough = 0x8;     // MOVEFILE_WRITE_THROUGH

}  // namespace

bool ProjectFile::Read(const std::string& path, std::string& error) {
    const std::string name = Quoted(path);
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = "cannot open project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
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
    const std::vector<uint8_t> bytes = Serialize();

    // A new file beside the target: the process id and a counter make the name unique, and
    // _O_EXCL refuses a name that exists.
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp-" + Str(static_cast<uint64_t>(::_getpid())) + "-" + Str(++counter);
        fd = ::_open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot save project file " + name + ": cannot create a temporary file beside it: " + ErrnoText(errno);
        return false;
    }
    const auto fail = [&](const char* step, const std::string& why) {
        error = "cannot save project file " + name + ": " + step + ": " + why;
        ::_unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const int put =
            ::_write(fd, bytes.data() + done, static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 30)));
        if (put <= 0) {
            const int code = errno;
            ::_close(fd);
            return fail("cannot write the temporary file", ErrnoText(code));
        }
        done += static_cast<size_t>(put);
    }
    if (::_commit(fd) != 0) {
        const int code = errno;
        ::_close(fd);
        return fail("cannot write the temporary file", ErrnoText(code));
    }
    if (::_close(fd) != 0) return fail("cannot write the temporary file", ErrnoText(errno));
    if (MoveFileExA(temp.c_str(), path.c_str(), kMoveReplaceExisting | kMoveWriteThrough) == 0) {
        return fail("cannot replace it", "system error " + Str(GetLastError()));
    }
    return true;
}

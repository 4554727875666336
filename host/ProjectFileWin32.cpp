// ProjectFile::Read on Windows, through the C runtime's file calls.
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

namespace project_file {

bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        // _read takes an unsigned count but answers an int, so one call asks for at most 1u << 30
        // bytes, which an int can hold. A request for 2.5 GiB takes at least three calls: 1, 1 and
        // 0.5 GiB.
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

bool ProjectFile::Read(const std::string& path, std::string& error) {
    const std::string name = Quoted(path);
    // Without _O_BINARY the runtime could open in text mode, turning CR LF pairs into LF and
    // taking a Ctrl-Z as the end, so the bytes would no longer match the file's size.
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = "cannot open project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    // The 64-bit variant reports sizes beyond 2 GiB correctly.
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

// ProjectFile::Read: the file opened through the OS layer, which refuses what is no regular
// file, then read and parsed by ProjectFileIO.
#include "host/ProjectFile.h"
#include "host/ProjectFileFormat.h"
#include "host/ProjectFileIO.h"
#include "os/Files.h"
#include "os/RegularFile.h"

namespace project_file {

// One call may deliver fewer bytes than asked for, so the loop goes on from data + done until the
// request is filled.
bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const int64_t got = os::ReadSome(fd, data + done, size - done);
        if (got < 0) return false;
        // Zero bytes mean the end of the file. That is still a success here; the caller compares
        // done with the size it wanted.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace project_file

// For callers that need only the message: the kind is worked out and dropped.
bool ProjectFile::Read(const std::string& path, std::string& error) {
    ProjectFileError kind = ProjectFileError::kNone;
    return Read(path, error, kind);
}

bool ProjectFile::Read(const std::string& path, std::string& error, ProjectFileError& kind) {
    // Set before the file is opened, so that both opening failures below return with kNone.
    kind = ProjectFileError::kNone;
    const std::string name = project_file::Quoted(path);
    int fd = -1;
    uint64_t size = 0;
    std::string reason;
    switch (os::OpenRegularFile(path, fd, size, reason)) {
        case os::RegularFileOpening::kCannotOpen:
            error = "cannot open project file " + name + ": " + reason;
            return false;
        case os::RegularFileOpening::kCannotRead:
            error = "cannot read project file " + name + ": " + reason;
            return false;
        case os::RegularFileOpening::kOpened: break;
    }
    // The result is kept so that the descriptor is closed on success and on failure alike.
    const bool read = project_file::ReadOpenFile(*this, fd, size, name, error, kind);
    os::Close(fd);
    return read;
}

/*
 * Loads a project in two stages over one buffer, and saves one through AtomicFile. ReadOpenFile
 * checks the size, reads and checks the header, then reads the remainder and hands the whole
 * buffer to Parse; each stage must pass before the next begins. The reading itself is done by the
 * platform's ReadUpTo, and the quoted file name is put into the messages here.
 */
#include "host/ProjectFileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/AtomicFile.h"
#include "host/ProjectFileFormat.h"

namespace project_file {
namespace {

// Fills `bytes` from `from` to its end; false with a message when a read fails or the file
// ends first.
bool ReadInto(int fd, std::vector<uint8_t>& bytes, size_t from, const std::string& name, std::string& error) {
    size_t done = 0;
    if (!ReadUpTo(fd, bytes.data() + from, bytes.size() - from, done)) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    // ReadUpTo also succeeds at the end of the file, so only this count shows that the file ended
    // before the size given for it.
    if (done != bytes.size() - from) {
        error = "cannot read project file " + name + ": it became shorter while being read";
        return false;
    }
    return true;
}

}  // namespace

std::string ErrnoText(int code) { return std::strerror(code); }

bool ReadOpenFile(ProjectFile& project, int fd, uint64_t fileSize, const std::string& name, std::string& error,
                  ProjectFileError& kind) {
    kind = ProjectFileError::kNone;
    if (fileSize > ProjectFile::kMaxFileSize) {
        error = "cannot read project file " + name + ": it is too large (" + Str(fileSize) + " bytes; the limit is " +
                Str(ProjectFile::kMaxFileSize) + ")";
        return false;
    }
    // A file shorter than a header gets a buffer of just its own size, which CheckHeader refuses.
    // Past that check fileSize is at least kHeaderSize, so the count in the second ReadInto cannot
    // underflow.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(fileSize, ProjectFile::kHeaderSize)));
    if (!ReadInto(fd, bytes, 0, name, error)) return false;
    std::string reason;
    uint32_t recordCount = 0;
    if (!CheckHeader(bytes.data(), bytes.size(), recordCount, reason, kind)) {
        error = "cannot load project file " + name + ": " + reason;
        return false;
    }
    // Resizing keeps the header bytes in front, as Parse is given the file from its first byte.
    bytes.resize(static_cast<size_t>(fileSize));
    if (!ReadInto(fd, bytes, ProjectFile::kHeaderSize, name, error)) return false;
    if (!project.Parse(bytes.data(), bytes.size(), reason, &kind)) {
        error = "cannot load project file " + name + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace project_file

bool ProjectFile::Write(const std::string& path, std::string& error, const std::string& temporaryTag) const {
    if (!Validate(path, error)) return false;
    const std::string name = project_file::Quoted(path);
    const std::vector<uint8_t> bytes = Serialize();
    AtomicFile file(temporaryTag);
    std::string reason;
    // The first step that fails stops the chain and leaves its reason. If the file was replaced by
    // then, the message says it was saved, but the answer is still false.
    if (file.Open(path, reason) && file.Write(bytes.data(), bytes.size(), reason) && file.Commit(reason)) return true;
    error = (file.Replaced() ? "saved project file " + name + ", but " : "cannot save project file " + name + ": ") +
            reason;
    return false;
}

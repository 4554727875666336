/*
 * Reads a project from a named file or from standard input, and tests whether a file looks like
 * one. A path goes straight to ReadProject; standard input is gathered in memory up to the size
 * limit and then parsed there. Messages call it by the name that InputName gives.
 */
#include "tools/envhost/ProjectInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/envhost/OutputFile.h"
#include "tools/envhost/ProjectIO.h"
#include "tools/envhost/ToolError.h"

namespace envhost {
namespace {

constexpr const char* kStandardInputName = "<stdin>";

// Standard input's bytes, one more than the limit at most, so that a larger input is seen.
std::vector<uint8_t> ReadStandardInput(uint64_t limit) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    // Goes on at exactly the limit too, since only a further read tells an input of that size from
    // a larger one. A read brings up to 65536 bytes, so the result may pass the limit by that
    // much.
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            throw InputError(std::string("cannot read project file '") + kStandardInputName +
                             "': " + std::strerror(errno));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

}  // namespace

std::string InputName(const std::string& path) { return path == kStandardStream ? kStandardInputName : path; }

ProjectFile ReadProjectInput(const std::string& path) {
    if (path != kStandardStream) return ReadProject(path);
    const std::string name = std::string("'") + kStandardInputName + "'";
    // Asked before the first read, which would otherwise sit waiting for someone to type.
    if (::isatty(STDIN_FILENO) != 0) {
        throw InputError("cannot read project file " + name +
                         ": standard input is a terminal; give it a project file with '<' or a pipe");
    }
    const std::vector<uint8_t> bytes = ReadStandardInput(ProjectFile::kMaxFileSize);
    if (bytes.size() > ProjectFile::kMaxFileSize) {
        throw InputError("cannot read project file " + name + ": it is too large (more than " +
                         std::to_string(ProjectFile::kMaxFileSize) + " bytes, the limit)");
    }
    ProjectFile project;
    std::string reason;
    if (!project.Parse(bytes.data(), bytes.size(), reason)) {
        RefuseProjectFile("cannot load project file " + name + ": " + reason, bytes.data(), bytes.size());
    }
    return project;
}

bool StartsLikeProjectFile(const std::string& path) {
    // Answered without reading, so that standard input's first bytes are still there for
    // ReadProjectInput.
    if (path == kStandardStream) return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    uint8_t start[ProjectFile::kMagicSize] = {};
    // Only a regular file is read, and one shorter than the magic fails the count before the
    // comparison.
    const bool project = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         ::read(fd, start, sizeof start) == static_cast<ssize_t>(sizeof start) &&
                         std::memcmp(start, ProjectFile::kMagic, sizeof start) == 0;
    ::close(fd);
    return project;
}

}  // namespace envhost

#include "curvelib/ProjectInput.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "curvelib/OutputFile.h"
#include "curvelib/Platform.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

constexpr const char* kStandardInputName = "<stdin>";

// Standard input's bytes, one more than the limit at most, so that a larger input is seen.
std::vector<uint8_t> ReadStandardInput(uint64_t limit) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    while (bytes.size() <= limit) {
        const int64_t got = platform::ReadSome(platform::StandardInput(), buffer, sizeof buffer);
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
    if (platform::StandardInputIsTerminal()) {
        throw InputError("cannot read project file " + name +
                         ": standard input is a terminal; give it a project file with '<' or a pipe");
    }
    const std::vector<uint8_t> bytes = ReadStandardInput(ProjectFile::kMaxFileSize);
    if (bytes.size() > ProjectFile::kMaxFileSize) {
        throw InputError("cannot read project file " + name + ": it is too large (more than " +
                         std::to_string(ProjectFile::kMaxFileSize) + " bytes, the limit)");
    }
    return ParseProjectBytes(bytes.data(), bytes.size(), kStandardInputName);
}

ProjectFile ParseProjectBytes(const uint8_t* data, size_t size, const std::string& name) {
    ProjectFile project;
    std::string reason;
    ProjectFileError kind = ProjectFileError::kNone;
    if (!project.Parse(data, size, reason, &kind)) {
        RefuseProjectFile("cannot load project file '" + name + "': " + reason, kind, data, size);
    }
    return project;
}

bool StartsLikeProjectFile(const std::string& path) {
    if (path == kStandardStream) return false;
    return platform::RegularFileStartsWith(path, ProjectFile::kMagic, ProjectFile::kMagicSize);
}

}  // namespace envhost

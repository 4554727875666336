#include "curvelib/ProjectInput.h"

#include "curvelib/ProjectIO.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

std::string Number(uint64_t value) { return std::to_string(value); }

// The host core's reader words its size refusals so (ProjectFile::Read): the tool keeps its
// words. A file of a kind the tool does not read is refused as every input is.
std::string ProjectHoldsTooMuch(uint64_t size, uint64_t limit, const std::string&) {
    return "it is too large (" + Number(size) + " bytes; the limit is " + Number(limit) + ")";
}

std::string ProjectGoesOn(uint64_t limit, const std::string&) {
    return "it is too large (more than " + Number(limit) + " bytes, the limit)";
}

const InputWording kProjectWording = {KindNotRead, ProjectHoldsTooMuch, ProjectGoesOn};

}  // namespace

const InputRules kProjectInput = {
    "project file",
    ProjectFile::kMaxFileSize,
    "'<stdin>'",
    true,
    "standard input is a terminal; give it a project file with '<' or a pipe",
    &kProjectWording,
};

ProjectFile ReadProjectInput(const std::string& path) {
    InputFile file(path, kProjectInput);
    return ReadProjectInput(file);
}

ProjectFile ReadProjectInput(InputFile& file) {
    if (!StartsAsProjectFile(file)) {
        // Refused by its first bytes, as the whole file would be.
        const std::string head = file.Peek(kRefusalBytes);
        ParseProjectBytes(reinterpret_cast<const uint8_t*>(head.data()), head.size(), file.Source());
    }
    const GrownBytes bytes = file.ReadAllGrowing();
    return ParseProjectBytes(reinterpret_cast<const uint8_t*>(bytes.data.get()), bytes.size, file.Source());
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

bool StartsAsProjectFile(InputFile& file) {
    const std::string head = file.Peek(ProjectFile::kMagicSize);
    return ProjectFile::StartsAsProjectFile(reinterpret_cast<const uint8_t*>(head.data()), head.size());
}

}  // namespace envhost

#include "curvelib/interchange/ExportSource.h"

#include "curvelib/EnvelopeSource.h"
#include "curvelib/Platform.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

// The file's name without its folder and extension.
std::string FileStem(const std::string& path) {
    if (path == "-") return "envelope";
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "envelope" : name;
}

std::string NameOf(Kel_EnvelopeChannel& envelope, const std::string& path, std::optional<size_t> record) {
    std::string channel = envelope.GetChannelName();
    if (!channel.empty() && channel != "Envelope") return channel;
    return record ? "record " + std::to_string(*record) : FileStem(path);
}

// The record of the one envelope of a project file given without --record.
size_t OnlyEnvelope(const std::string& path, const ModuleRegistry& modules) {
    const ProjectFile project = ReadProjectInput(path);
    std::vector<size_t> envelopes;
    for (size_t i = 0; i < project.Records().size(); ++i) {
        if (project.Records()[i].typeGuid == modules.EnvelopeModule().record.typeGuid) envelopes.push_back(i);
    }
    if (envelopes.empty()) throw InputError("'" + path + "' holds no envelope");
    if (envelopes.size() > 1) {
        throw InputError("'" + path + "' holds " + std::to_string(envelopes.size()) +
                         " envelopes; choose one with --record N");
    }
    return envelopes.front();
}

}  // namespace

ExportEnvelope LoadExportSource(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                                ToolHost& host) {
    const bool project = StartsLikeProjectFile(path);
    if (!record && project) record = OnlyEnvelope(path, modules);
    if (record && !project && path != "-" && platform::RegularFileStartsWith(path, "", 0)) {
        throw InputError("--record picks a record of a project file; '" + path + "' is a curve file");
    }
    SourceEnvelope source = OpenEnvelope(path, record, modules, host);
    ExportEnvelope chosen{std::move(source.envelope), {}};
    chosen.name = NameOf(*chosen.envelope, path, record);
    return chosen;
}

}  // namespace envhost

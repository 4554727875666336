#include "curvelib/EnvelopeSource.h"

#include <iostream>
#include <sstream>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/MessageText.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "host/ProjectFile.h"

namespace envhost {
namespace {

// The name a loaded envelope goes by: the file and the record, and the channel's name when it
// has one of its own.
std::string RecordName(const std::string& where, Kel_EnvelopeChannel& envelope) {
    std::string name = where;
    const std::string channel = envelope.GetChannelName();
    if (!channel.empty() && channel != "Envelope") name += " (" + channel + ")";
    return name;
}

bool IsEnvelope(const ProjectFile& project, size_t index, const ModuleRegistry& modules) {
    return project.Records()[index].typeGuid == modules.EnvelopeModule().record.typeGuid;
}

// The envelope of a record, loaded and held to what is stored; its keys are then read as a
// curve file's are, with the same warning.
SourceEnvelope RecordSourceEnvelope(EnvelopePtr envelope, const std::string& where) {
    SourceEnvelope source{std::move(envelope), {}, where};
    source.name = RecordName(where, *source.envelope);
    Kel_EnvelopeChannel& loaded = *source.envelope;
    const std::string warning = ValueSpanWarning(
        static_cast<size_t>(loaded.GetKeyCount()), [&loaded](size_t i) { return KeyOf(loaded, static_cast<int>(i)); },
        where);
    if (!warning.empty()) std::cerr << Printable(warning) << "\n";
    return source;
}

SourceEnvelope LoadRecord(const ProjectFile& project, const std::string& path, size_t index,
                          const ModuleRegistry& modules) {
    // Drawn only as it is stored, as `--record N` and `show` take it.
    const std::string name = InputName(path);
    const std::string where = RecordSource(name, index);
    RequireStoredSoundly(project.Records()[index], where + ": ", name);
    LoadedEnvelope loaded = LoadEnvelopeRecord(project, index, modules);
    if (!loaded.loaded) {
        throw InputError(where + ": the envelope did not load (LoadChannel answered false); 'envhost check' tells why");
    }
    RequireLoadedAsStored(loaded, where + ": ", name);
    return RecordSourceEnvelope(std::move(loaded.envelope), where);
}

}  // namespace

SourceEnvelope RecordEnvelope(ProjectFile& project, const std::string& path, size_t index,
                              const ModuleRegistry& modules) {
    const std::string name = InputName(path);
    // With a record, anything left out is an error rather than a note.
    std::ostringstream notes;
    std::optional<SourceEnvelope> source;
    ForEachEnvelope(project, name, index, modules, notes,
                    [&](LoadedEnvelope& loaded, const std::string& where, size_t, size_t) {
                        RequireLoadedAsStored(loaded, where, name);
                        source = RecordSourceEnvelope(std::move(loaded.envelope), RecordSource(name, index));
                        return false;
                    });
    return std::move(*source);
}

SourceEnvelope CurveEnvelope(InputFile& file, const std::string& path, const ModuleRegistry& modules, ToolHost& host) {
    const Curve curve = ReadCurveInput(file);
    SourceEnvelope source{modules.CreateEnvelope(), curve.name.value_or(InputName(path)), InputName(path)};
    BuildEnvelope(curve, *source.envelope, host.Timers());
    return source;
}

SourceEnvelope OpenEnvelope(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                            ToolHost& host) {
    if (record) {
        ProjectFile project = ReadProjectInput(path);
        return RecordEnvelope(project, path, *record, modules);
    }
    InputFile file(path, kCurveInput);
    return CurveEnvelope(file, path, modules, host);
}

CurveOrProject ReadCurveOrProject(const std::string& path, const ModuleRegistry& modules, ToolHost& host) {
    // The first bytes tell, and the reading that follows takes them again.
    // Opened as a curve file is, but refused for its size only as what it turns out to be.
    InputFile file(path, kCurveInput, InputFile::SizeCheck::kByReadAs);
    CurveOrProject read;
    if (StartsAsProjectFile(file)) {
        file.ReadAs(kProjectInput);
        read.project = ReadProjectInput(file);
    } else {
        file.ReadAs(kCurveInput);
        read.curve = CurveEnvelope(file, path, modules, host);
    }
    return read;
}

std::vector<SourceEnvelope> OpenEnvelopes(const std::vector<std::string>& paths, std::optional<size_t> record,
                                          const ModuleRegistry& modules, ToolHost& host, std::ostream& notes) {
    std::vector<SourceEnvelope> sources;
    for (const std::string& path : paths) {
        if (record) {
            sources.push_back(OpenEnvelope(path, record, modules, host));
            continue;
        }
        CurveOrProject read = ReadCurveOrProject(path, modules, host);
        if (read.curve) {
            sources.push_back(std::move(*read.curve));
            continue;
        }
        const ProjectFile& project = *read.project;
        const size_t before = sources.size();
        for (size_t i = 0; i < project.Records().size(); ++i) {
            if (!IsEnvelope(project, i, modules)) {
                notes << "envhost: " << Printable(RecordSource(InputName(path), i)) << " is a channel of type "
                      << FormatGuid(project.Records()[i].typeGuid) << ", not an envelope: not plotted\n";
                continue;
            }
            sources.push_back(LoadRecord(project, path, i, modules));
        }
        if (sources.size() == before) throw InputError("'" + Printable(InputName(path)) + "' holds no envelope");
    }
    return sources;
}

}  // namespace envhost

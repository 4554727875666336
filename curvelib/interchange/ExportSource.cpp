/*
 * Finds the one envelope to export and settles its name and how messages refer to it. A given
 * record number goes through ChosenRecord; otherwise the input itself shows whether it is a curve
 * or a project, and a project must pass OnlyEnvelope. Both ways end in a SourceEnvelope, from
 * which LoadExportSource fills its result.
 */
#include "curvelib/interchange/ExportSource.h"

#include "curvelib/EnvelopeSource.h"
#include "curvelib/MessageText.h"
#include "curvelib/OutputFile.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "os/Paths.h"

namespace envhost {
namespace {

std::string NameOf(Kel_EnvelopeChannel& envelope, const std::string& path, std::optional<size_t> record) {
    std::string channel = envelope.GetChannelName();
    // "Envelope" counts as no name of its own, so such a channel is named after its record or
    // file.
    if (!channel.empty() && channel != "Envelope") return channel;
    return record ? "record " + std::to_string(*record) : FileStem(path);
}

// The record of the one envelope of a project file given without --record.
size_t OnlyEnvelope(const ProjectFile& project, const std::string& path, const ModuleRegistry& modules) {
    std::vector<size_t> envelopes;
    for (size_t i = 0; i < project.Records().size(); ++i) {
        // Positions in the whole record list are kept, not a count of envelopes, because
        // RecordEnvelope takes the same numbering as --record.
        if (project.Records()[i].typeGuid == modules.EnvelopeModule().record.typeGuid) envelopes.push_back(i);
    }
    if (envelopes.empty()) throw InputError("'" + InputName(path) + "' holds no envelope");
    if (envelopes.size() > 1) {
        throw InputError("'" + InputName(path) + "' holds " + std::to_string(envelopes.size()) +
                         " envelopes; choose one with --record N");
    }
    return envelopes.front();
}

// Record N of the project file at the path: a regular file that is none is refused as a curve
// file, anything else by the project file's reader.
SourceEnvelope ChosenRecord(const std::string& path, size_t record, const ModuleRegistry& modules) {
    InputFile file(path, kProjectInput);
    // Only input that can be read again is tested for being a curve file; standard input and pipes
    // go straight to the project reader.
    if (path != kStandardStream && file.CanReadAgain() && !StartsAsProjectFile(file)) {
        throw InputError("--record picks a record of a project file; '" + path + "' is a curve file");
    }
    ProjectFile project = ReadProjectInput(file);
    return RecordEnvelope(project, path, record, modules);
}

}  // namespace

std::string FileStem(const std::string& path) {
    if (path == kStandardStream) return "envelope";
    std::string name = os::NameOf(path);
    // Only the last extension goes, so "walk.v2.json" gives "walk.v2". A dot in first place starts
    // no extension, so ".walk" stays whole.
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "envelope" : name;
}

ExportEnvelope LoadExportSource(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                                ToolHost& host) {
    std::optional<SourceEnvelope> source;
    if (record) {
        source = ChosenRecord(path, *record, modules);
    } else {
        CurveOrProject read = ReadCurveOrProject(path, modules, host);
        if (read.project) {
            // Storing the index in `record` lets NameOf below answer "record N" here too, just as
            // if --record had been given.
            record = OnlyEnvelope(*read.project, path, modules);
            source = RecordEnvelope(*read.project, path, *record, modules);
        } else {
            source = std::move(read.curve);
        }
    }
    // The envelope moves out of `source` here, so NameOf must be given chosen.envelope; `where` is
    // still in `source`.
    ExportEnvelope chosen{std::move(source->envelope), {}, {}};
    chosen.name = NameOf(*chosen.envelope, path, record);
    chosen.where = Printable(source->where);
    return chosen;
}

}  // namespace envhost

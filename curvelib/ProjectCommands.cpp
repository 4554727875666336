/*
 * Converts curves to project records and back. Building makes one envelope per curve, has it save
 * itself into blocks and adds those as a record. Reading goes through ForEachEnvelope, which
 * selects and inspects the records, then loads them one at a time for a visitor: ShowProject's
 * writes text as it goes, ProjectCurves's gathers curves. Both visitors hold the loaded envelope
 * against its stored blocks and fail on a difference. Loading moves the blocks out of the project,
 * so the same records cannot be visited twice.
 */
#include "curvelib/ProjectCommands.h"

#include <cmath>

#include "envelope/Envelope.h"

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveText.h"
#include "curvelib/EnvelopeInspection.h"
#include "curvelib/FloatText.h"
#include "curvelib/Platform.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ToolError.h"
#include "host/TovFileSaver.h"

namespace envhost {

ProjectFile BuildProject(const std::vector<Curve>& curves, const ModuleRegistry& modules, ToolHost& host) {
    ProjectFile project;
    for (const Curve& curve : curves) {
        EnvelopePtr envelope = modules.CreateEnvelope();
        BuildEnvelope(curve, *envelope, host.Timers());
        TovFileSaver saver;
        // Both answers are needed: the envelope must report success, and the saver must hold
        // complete blocks before another one is added below.
        if (!envelope->SaveChannel(saver) || !saver.IsComplete()) throw Failure("the envelope could not save itself");
        const uint8_t insertType = envelope->GetInsertType();
        // The insert type follows the envelope's own blocks as a block of its own, given as tag,
        // size and then data: here one byte.
        saver.SaveTag(kInsertTypeTag);
        saver.SaveBlockSize(1);
        saver.SaveDataToFile(&insertType, 1);
        project.AddChannel(modules.EnvelopeModule().record.typeGuid, saver);
    }
    return project;
}

void SaveProject(const std::vector<Curve>& curves, const std::string& path, const ModuleRegistry& modules,
                 ToolHost& host) {
    std::string error;
    // Nothing is written until all curves are built, so a curve that fails leaves the file at the
    // path untouched.
    if (!BuildProject(curves, modules, host).Write(path, error, platform::kTemporaryFileTag)) throw Failure(error);
}

namespace {

// The finding that keeps an envelope from being shown as it is stored, if any.
std::optional<Finding> FirstProblem(const ProjectChannelRecord& record) {
    std::optional<Finding> first;
    InspectBlocks(
        record.blocks,
        [&](const Finding& finding) {
            // The inspection may report many findings; notes are passed over, and later problems
            // do not replace the first.
            if (finding.kind == Finding::Kind::kProblem && !first) first = finding;
        },
        Findings::kProblemsAndNotes);
    return first;
}

const char* const kMemoryHint = "a larger envelope needs more memory than this process may use (see ulimit -v)";

// How to learn more about an envelope that is refused.
std::string CheckHint(const std::string& name) {
    return "`envhost check " + name + "` lists all that is wrong with it";
}

// The members of the curve before its keys: the channel's name where it is not the one every
// new envelope has, the insert type and the timer's name.
Curve HeadOf(Kel_EnvelopeChannel& envelope, const std::string& defaultName, StandaloneUniqueTimers& timers) {
    Curve head;
    if (const char* name = envelope.GetChannelName(); name != defaultName) head.name = name;
    head.insertType = envelope.GetInsertType();
    // A timer without a name leaves the member as a new Curve has it.
    if (const char* timer = timers.GetTimerName(envelope.GetTimerID())) head.timer = timer;
    return head;
}

// Writes the envelope's curve, each key held against what the blocks store as it is read; a
// module that loads otherwise is told where it is found, which ends the output there.
void WriteEnvelope(Kel_EnvelopeChannel& envelope, const std::vector<TovFileBlock>& blocks, const Curve& head,
                   CurveTextWriter& writer, bool anotherFollows, const std::string& where, const std::string& name) {
    std::optional<Finding> otherwise;
    // Keeps the first difference only. The throws below read it without a check, so they rely on
    // the comparison reporting a finding before it answers false.
    const FindingSink sink = [&](const Finding& finding) {
        if (!otherwise) otherwise = finding;
    };
    LoadComparison comparison(blocks, sink);
    const int count = envelope.GetKeyCount();
    // The count is compared before Begin, so a wrong count fails before any text of this envelope
    // is written. A wrong key is found later: if key 5 differs, keys 0 to 4 have already gone to
    // the writer.
    if (!comparison.Count(static_cast<size_t>(count))) throw Failure(where + otherwise->text, CheckHint(name));
    writer.Begin(head, static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CurveKey key = KeyOf(envelope, i);
        if (!comparison.Key(static_cast<size_t>(i), key)) throw Failure(where + otherwise->text, CheckHint(name));
        writer.Key(key);
    }
    writer.End(anotherFollows);
}

}  // namespace

std::string RecordSource(const std::string& name, size_t index) { return name + " record " + std::to_string(index); }

// Without a record number, channels of other types are noted and passed over; with one, a channel
// of another type is an error. The visitor gets the position among the envelopes taken, not the
// record number: for the types envelope, other, envelope it sees 0 of 2 and 1 of 2, while the
// messages name records 0 and 2. It stops the walk by returning false.
void ForEachEnvelope(ProjectFile& project, const std::string& name, std::optional<size_t> record,
                     const ModuleRegistry& modules, std::ostream& notes, const EnvelopeVisitor& visit) {
    auto& records = project.Records();
    // Three records allow the numbers 0 to 2; an empty project refuses any number.
    if (record && *record >= records.size()) {
        throw InputError("there is no record " + std::to_string(*record) + " in " + name + ": the project has " +
                             std::to_string(records.size()) + (records.size() == 1 ? " record" : " records"),
                         "records count from 0, as `envhost blocks " + name + "` numbers them");
    }
    const GUID envelopeType = modules.EnvelopeModule().record.typeGuid;
    // Which records are taken, each inspected before any is loaded, so that a damaged envelope
    // stops the command before a partial report.
    std::vector<size_t> taken;
    for (size_t i = 0; i < records.size(); ++i) {
        if (record && i != *record) continue;
        if (records[i].typeGuid != envelopeType) {
            const std::string text = RecordSource(name, i) + " is a channel of type " +
                                     FormatGuid(records[i].typeGuid) + ", not an envelope";
            if (record) throw InputError(text, "`envhost blocks " + name + "` shows its blocks");
            notes << "envhost: " << text << ": not shown\n";
            continue;
        }
        RequireStoredSoundly(records[i], RecordSource(name, i) + ": ", name);
        taken.push_back(i);
    }
    for (size_t n = 0; n < taken.size(); ++n) {
        const size_t i = taken[n];
        // The record is done with once loaded: its blocks move into the loader.
        LoadedEnvelope loaded = LoadEnvelope(std::move(records[i].blocks), modules);
        const std::string where = RecordSource(name, i) + ": ";
        // The inspection found no problem in these blocks, so a load that still fails is reported
        // with the hint about memory.
        if (!loaded.loaded) throw Failure(where + kFalseWithoutReason, kMemoryHint);
        if (!visit(loaded, where, n, taken.size())) return;
    }
}

void RequireStoredSoundly(const ProjectChannelRecord& record, const std::string& where, const std::string& name) {
    if (const std::optional<Finding> problem = FirstProblem(record)) {
        throw Failure(where + "the envelope does not load as it is stored: " + problem->text, CheckHint(name));
    }
}

// Compares the whole envelope in one pass before its curve is used, where WriteEnvelope compares
// key by key while writing.
void RequireLoadedAsStored(LoadedEnvelope& loaded, const std::string& where, const std::string& name) {
    std::optional<Finding> otherwise;
    CompareWithLoad(loaded.Blocks(), *loaded.envelope, [&](const Finding& finding) {
        if (!otherwise) otherwise = finding;
    });
    if (otherwise) throw Failure(where + otherwise->text, CheckHint(name));
}

size_t ShowProject(ProjectFile& project, const std::string& name, std::optional<size_t> record,
                   const ModuleRegistry& modules, ToolHost& host, std::ostream& out, std::ostream& notes) {
    // The name a fresh envelope carries is copied into a string here, because that envelope ends
    // with this statement.
    const std::string defaultName = modules.CreateEnvelope()->GetChannelName();
    const bool alone = record.has_value();
    // A single record is written as a bare curve; without a record number the curves are indented
    // as elements of a list, even when there is only one.
    CurveTextWriter writer(out, alone ? "" : "  ");
    size_t written = 0;
    ForEachEnvelope(project, name, record, modules, notes,
                    [&](LoadedEnvelope& loaded, const std::string& where, size_t n, size_t count) {
                        Kel_EnvelopeChannel& envelope = *loaded.envelope;
                        // The bracket waits for the first loaded envelope, so a project refused by
                        // the inspection or at its first load leaves the output empty.
                        if (n == 0 && !alone) out << "[\n";
                        WriteEnvelope(envelope, loaded.Blocks(), HeadOf(envelope, defaultName, host.Timers()), writer,
                                      n + 1 < count, where, name);
                        ++written;
                        // Once the output has failed, the remaining envelopes are not loaded.
                        return static_cast<bool>(out);
                    });
    // If no envelope was visited, the opening bracket was never written, so the empty list is
    // written whole.
    if (!alone) out << (written == 0 ? "[]\n" : "]\n");
    return written;
}

std::vector<Curve> ProjectCurves(ProjectFile& project, const std::string& name, std::optional<size_t> record,
                                 const ModuleRegistry& modules, ToolHost& host, std::ostream& notes) {
    const std::string defaultName = modules.CreateEnvelope()->GetChannelName();
    std::vector<Curve> curves;
    ForEachEnvelope(project, name, record, modules, notes,
                    [&](LoadedEnvelope& loaded, const std::string& where, size_t, size_t) {
                        Kel_EnvelopeChannel& envelope = *loaded.envelope;
                        RequireLoadedAsStored(loaded, where, name);
                        Curve curve = ReadEnvelope(envelope, host.Timers());
                        // Takes the name by HeadOf's rule, so that a channel with the default name
                        // gives the same curve here as in ShowProject's text.
                        curve.name = HeadOf(envelope, defaultName, host.Timers()).name;
                        curves.push_back(std::move(curve));
                        return true;
                    });
    return curves;
}

}  // namespace envhost

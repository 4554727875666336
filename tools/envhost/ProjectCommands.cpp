/*
 * Turns curves into the records of a project file and back. On the way out each curve is built
 * into an envelope of the module, which saves itself into a saver, and the saver's blocks become
 * one record. On the way back LoadEnvelopeRecord fills an envelope, ReadEnvelope makes a curve of
 * it, and the curve is kept only when a curve file can hold it. Failures are thrown, so a caller
 * gets the whole result or none.
 */
#include "tools/envhost/ProjectCommands.h"

#include <cmath>

#include "host/TovFileSaver.h"
#include "tools/envhost/CurveEnvelope.h"
#include "tools/envhost/FloatText.h"
#include "tools/envhost/ProjectIO.h"
#include "tools/envhost/ToolError.h"

namespace envhost {

ProjectFile BuildProject(const std::vector<Curve>& curves, const ModuleRegistry& modules, ToolHost& host) {
    ProjectFile project;
    for (const Curve& curve : curves) {
        EnvelopePtr envelope = modules.CreateEnvelope();
        BuildEnvelope(curve, *envelope, host.Timers());
        // A new saver for each curve keeps the blocks of one record out of the next.
        TovFileSaver saver;
        // Asked before the insert type is added, so the answer concerns the envelope's own blocks
        // alone.
        if (!envelope->SaveChannel(saver) || !saver.IsComplete()) throw Failure("the envelope could not save itself");
        const uint8_t insertType = envelope->GetInsertType();
        // Tag, size and data go in this order, and the size must match the bytes that follow.
        // LoadEnvelopeRecord ignores the block unless it holds exactly one byte.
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
    // All envelopes are built before Write starts, so a failed save leaves the file at `path` as
    // it was.
    if (!BuildProject(curves, modules, host).Write(path, error)) throw Failure(error);
}

namespace {

// What a curve file cannot say about a loaded envelope, or nothing.
std::string Unrepresentable(const Curve& curve) {
    // Stops at the first problem in key order, and numbers keys from 0 in the message.
    for (size_t i = 0; i < curve.keys.size(); ++i) {
        const CurveKey& key = curve.keys[i];
        const std::string where = "key " + std::to_string(i) + ": ";
        if (!std::isfinite(key.frame)) return where + "frame " + FormatFloat(key.frame) + " is not a finite number";
        if (!std::isfinite(key.value)) return where + "value " + FormatFloat(key.value) + " is not a finite number";
        if (!std::isfinite(key.tension) || !std::isfinite(key.bias) || !std::isfinite(key.continuity)) {
            return where + "a TCB component is not a finite number";
        }
        // Written as a negated "less" so that equal frames are refused too: 10 then 12 passes, 10
        // then 10 does not. Both frames are finite here, as the previous key passed the same
        // tests.
        if (i > 0 && !(curve.keys[i - 1].frame < key.frame)) {
            return where + "frame " + FormatFloat(key.frame) + " does not follow key " + std::to_string(i - 1) +
                   "'s frame " + FormatFloat(curve.keys[i - 1].frame);
        }
    }
    return {};
}

}  // namespace

std::vector<Curve> ShowProject(const ProjectFile& project, std::optional<size_t> record, const ModuleRegistry& modules,
                               ToolHost& host, std::ostream& notes) {
    const auto& records = project.Records();
    // Records count from 0: with 3 records, 2 is the last that can be asked for.
    if (record && *record >= records.size()) {
        throw InputError("the project has " + std::to_string(records.size()) + " records; there is no record " +
                         std::to_string(*record));
    }
    const GUID envelopeType = modules.EnvelopeModule().record.typeGuid;
    std::vector<Curve> curves;
    for (size_t i = 0; i < records.size(); ++i) {
        if (record && i != *record) continue;
        // A record of another type is an error only when it was asked for by number; otherwise it
        // is noted and the rest are still shown.
        if (records[i].typeGuid != envelopeType) {
            const std::string text = "record " + std::to_string(i) + " is a channel of type " +
                                     FormatGuid(records[i].typeGuid) + ", not an envelope";
            if (record) throw InputError(text);
            notes << "envhost: " << text << ": not shown\n";
            continue;
        }
        LoadedEnvelope loaded = LoadEnvelopeRecord(project, i, modules);
        const std::string where = "record " + std::to_string(i) + ": ";
        // Tested before ReadEnvelope, so that whatever a failed load left in the envelope does not
        // pass for a curve.
        if (!loaded.loaded) {
            throw InputError(where +
                             "the envelope did not load (LoadChannel answered false); 'envhost check' tells why");
        }
        Curve curve = ReadEnvelope(*loaded.envelope, host.Timers());
        if (const std::string problem = Unrepresentable(curve); !problem.empty()) {
            throw InputError(where + problem + "; 'envhost check' tells more");
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace envhost

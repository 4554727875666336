// `check`: for each envelope, what InspectBlocks finds in its blocks, what the module's loader
// answers in a scratch envelope, and whether it loads the keys as described; as text or JSON.
#include <nlohmann/json.hpp>

#include "curvelib/EnvelopeInspection.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "envelope/Envelope.h"

namespace envhost {
namespace {

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Json(const std::string& text) {
    // Names and finding texts can hold bytes that are not valid UTF-8; the replace handler
    // substitutes them, where the default one would throw and end the report halfway.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* KindName(Finding::Kind kind) {
    switch (kind) {
        case Finding::Kind::kProblem: return "problem";
        case Finding::Kind::kUnusual: return "unusual";
        // Breaks to the return below, which also gives a value that no case names the word "note".
        case Finding::Kind::kNote: break;
    }
    return "note";
}

// Writes each finding as it comes, and counts them.
class CheckWriter {
public:
    CheckWriter(std::ostream& stream, bool asJson) : out(stream), json(asJson) {}

    // In JSON the records array opened here stays open until End, so each record in between puts
    // its own separator in front of itself.
    void Begin(const std::string& name, size_t recordCount) {
        if (json) {
            out << "{\n  \"file\": " << Json(name) << ",\n  \"records\": [";
        } else {
            out << "project file '" << name << "': " << Plural(recordCount, "record", "records") << "\n";
        }
    }
    void Skipped(size_t r, const GUID& type) {
        if (json) {
            Separate();
            out << "{\"record\": " << r << ", \"type\": \"" << FormatGuid(type) << "\", \"envelope\": false}";
        } else {
            out << "record " << r << ": type " << FormatGuid(type) << ", not an envelope: not checked\n";
        }
    }
    // In JSON this leaves both the record and its findings array open; EnvelopeEnd closes them.
    // The finding count starts over so that the first finding of this record gets no comma.
    void EnvelopeStart(size_t r, const GUID& type, size_t blocks) {
        if (json) {
            Separate();
            out << "{\"record\": " << r << ", \"type\": \"" << FormatGuid(type) << "\", \"envelope\": true, "
                << "\"blocks\": " << blocks << ", \"findings\": [";
            findingsInRecord = 0;
        } else {
            out << "record " << r << ": envelope, " << Plural(blocks, "block", "blocks") << "\n";
        }
    }
    // Counting comes before the split by format, so both formats give the same totals. Notes are
    // written but not counted.
    void Add(const Finding& finding) {
        if (finding.kind == Finding::Kind::kProblem) ++problems;
        if (finding.kind == Finding::Kind::kUnusual) ++unusual;
        if (!json) {
            out << "  " << (finding.kind == Finding::Kind::kNote ? "" : std::string(KindName(finding.kind)) + ": ")
                << finding.text << "\n";
            return;
        }
        // The count is read before it grows: the first finding sees 0 and gets only a line break,
        // later ones a comma too.
        out << (findingsInRecord++ == 0 ? "\n" : ",\n") << "      {\"kind\": \"" << KindName(finding.kind) << "\"";
        if (!finding.block.empty()) out << ", \"block\": " << Json(finding.block);
        if (finding.key) out << ", \"key\": " << *finding.key;
        if (finding.triple) out << ", \"triple\": " << *finding.triple;
        out << ", \"text\": " << Json(finding.text) << "}";
    }
    // The scratch load's answer: a note in the text, a member of the record in JSON, after
    // the findings that the comparison with it adds.
    void Load(bool answer, size_t keys) {
        // Kept for EnvelopeEnd, because in JSON the findings array is still open and the
        // comparison may yet add to it.
        loadAnswer = answer;
        loadKeys = keys;
        if (!json) {
            Add({Finding::Kind::kNote, "", std::nullopt, std::nullopt,
                 std::string("load: LoadChannel answers ") + (answer ? "true" : "false") + ", the envelope holds " +
                     Plural(keys, "key", "keys")});
        }
    }
    void EnvelopeEnd() {
        if (!json) return;
        // An array without findings closes on its own line as [], a filled one on a new line. The
        // two braces at the end close the load object and the record.
        out << (findingsInRecord == 0 ? "]" : "\n    ]")
            << ", \"load\": {\"answer\": " << (loadAnswer ? "true" : "false") << ", \"keys\": " << loadKeys << "}}";
    }
    void End() {
        if (json) {
            out << (recordsWritten == 0 ? "]" : "\n  ]") << ",\n  \"problems\": " << problems
                << ",\n  \"unusual\": " << unusual << "\n}\n";
            return;
        }
        // Only problems decide this line: a project with 0 problems and 2 unusual findings reads
        // "no damage found", followed by the count of the 2.
        out << (problems == 0 ? std::string("no damage found") : Plural(problems, "problem", "problems") + " found")
            << "\n";
        if (unusual > 0)
            out << Plural(unusual, "unusual finding", "unusual findings") << ": sound, but likely not meant\n";
    }
    size_t Problems() const { return problems; }

private:
    void Separate() { out << (recordsWritten++ == 0 ? "\n    " : ",\n    "); }

    std::ostream& out;
    bool json;
    size_t recordsWritten = 0;
    size_t findingsInRecord = 0;
    size_t problems = 0;
    size_t unusual = 0;
    bool loadAnswer = false;
    size_t loadKeys = 0;
};

}  // namespace

// Uses up the project: the blocks of each envelope record are moved into its scratch load, so they
// cannot be read from the project afterwards. The answer counts problems, not unusual findings.
size_t CheckProject(ProjectFile& project, const std::string& name, const ModuleRegistry& modules, ReportFormat format,
                    std::ostream& out) {
    auto& records = project.Records();
    const GUID envelopeType = modules.EnvelopeModule().record.typeGuid;
    CheckWriter writer(out, format == ReportFormat::kJson);
    const FindingSink sink = [&](const Finding& finding) { writer.Add(finding); };
    writer.Begin(name, records.size());
    // A failed stream ends the loop early, and the counts then cover only the records reached.
    for (size_t r = 0; r < records.size() && out; ++r) {
        ProjectChannelRecord& record = records[r];
        if (record.typeGuid != envelopeType) {
            writer.Skipped(r, record.typeGuid);
            continue;
        }
        writer.EnvelopeStart(r, record.typeGuid, record.blocks.size());
        // Has to run before the blocks are moved out of the record; the later steps read them
        // through loaded.Blocks().
        InspectBlocks(record.blocks, sink);
        // What the module's loader makes of it, in a scratch envelope; the record is done with.
        LoadedEnvelope loaded = LoadEnvelope(std::move(record.blocks), modules);
        writer.Load(loaded.loaded, static_cast<size_t>(loaded.envelope->GetKeyCount()));
        // A false answer is expected with ENV1 present and TCBS absent, and InspectBlocks has
        // reported that already. Any other false is a problem of its own, and the keys are then
        // not compared.
        if (!loaded.loaded && !LoadAnswersFalse(loaded.Blocks())) {
            writer.Add({Finding::Kind::kProblem, "", std::nullopt, std::nullopt, kFalseWithoutReason});
        } else {
            CompareWithLoad(loaded.Blocks(), *loaded.envelope, sink);
        }
        writer.EnvelopeEnd();
    }
    writer.End();
    return writer.Problems();
}

}  // namespace envhost

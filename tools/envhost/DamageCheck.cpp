// `check`: what is wrong with each envelope's blocks and what the loader does with it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "envelope/Envelope.h"
#include "tools/envhost/Curve.h"
#include "tools/envhost/FloatText.h"
#include "tools/envhost/ProjectCommands.h"
#include "tools/envhost/ProjectIO.h"

namespace envhost {
namespace {

class Report {
public:
    explicit Report(std::ostream& stream) : out(stream) {}
    void Problem(const std::string& text) {
        out << "  problem: " << text << "\n";
        ++problems;
    }
    void Note(const std::string& text) { out << "  " << text << "\n"; }
    size_t Problems() const { return problems; }

private:
    std::ostream& out;
    size_t problems = 0;
};

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The keys' frames, values and type codes; answers the number of Hermite keys' triples the
// loader will take, by the rule the save follows.
size_t CheckKeys(const std::vector<uint8_t>& data, Report& report) {
    const size_t n = data.size() / 9;
    if (n == 0) {
        report.Problem("ENV1 holds " + Plural(data.size(), "byte", "bytes") +
                       ", fewer than the 9 of one key: the loader empties the envelope");
        return 0;
    }
    if (data.size() % 9 != 0) {
        report.Problem("ENV1 holds " + std::to_string(data.size()) + " bytes, not a multiple of 9: the loader reads " +
                       Plural(n, "key", "keys") + " and ignores the last " + Plural(data.size() % 9, "byte", "bytes"));
    }
    size_t triples = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string key = "key " + std::to_string(i) + ": ";
        const float frame = FloatAt(data, 4 * i);
        const float value = FloatAt(data, 4 * (n + i));
        const uint8_t type = data[8 * n + i];
        if (std::isnan(frame)) {
            report.Problem(key + "frame is not a number [" + FloatBits(frame) +
                           "]: the loader keeps it; lookups and evaluation around it go wrong");
        } else if (std::isinf(frame)) {
            report.Problem(key + "frame is " + FormatFloat(frame) +
                           ": the loader keeps it; the segments next to it have no finite length");
        } else if (i > 0 && !std::isnan(FloatAt(data, 4 * (i - 1)))) {
            const float before = FloatAt(data, 4 * (i - 1));
            if (frame < before) {
                report.Problem(key + "frame " + FormatFloat(frame) + " is below key " + std::to_string(i - 1) +
                               "'s frame " + FormatFloat(before) +
                               ": the loader does not sort; lookups and evaluation assume ascending frames");
            } else if (frame == before) {
                report.Problem(key + "frame " + FormatFloat(frame) + " repeats key " + std::to_string(i - 1) +
                               "'s: the loader keeps both; the segment between them has zero length");
            }
        }
        if (!std::isfinite(value)) {
            report.Problem(key + "value is " + FormatFloat(value) + " [" + FloatBits(value) +
                           "]: the loader keeps it; the curve near the key is not a number");
        }
        if (type > kHermite) {
            report.Problem(key + "type code " + std::to_string(type) +
                           " names no interpolator: the loader leaves the key constant");
        }
        if (type == kHermite) {
            const bool lastKey = i + 1 == n;
            triples += (!lastKey && data[8 * n + i + 1] != kHermite) ? 2 : 1;
        }
    }
    return triples;
}

void CheckTriples(const std::vector<uint8_t>& data, size_t wanted, Report& report) {
    const size_t m = data.size() / 12;
    if (data.size() % 12 != 0) {
        report.Problem("TCBS holds " + std::to_string(data.size()) + " bytes, not a multiple of 12: the loader reads " +
                       Plural(m, "triple", "triples") + " and ignores the last " +
                       Plural(data.size() % 12, "byte", "bytes"));
    }
    if (m < wanted) {
        report.Problem("TCBS holds " + Plural(m, "triple", "triples") + ", the Hermite keys take " +
                       std::to_string(wanted) + ": the loader fills the first " + std::to_string(m) +
                       " and leaves the rest zero");
    } else if (m > wanted) {
        report.Problem("TCBS holds " + Plural(m, "triple", "triples") + ", the Hermite keys take " +
                       std::to_string(wanted) + ": the loader ignores the last " + std::to_string(m - wanted));
    }
    for (size_t t = 0; t < m; ++t) {
        for (size_t c = 0; c < 3; ++c) {
            const float component = FloatAt(data, 4 * (c * m + t));
            if (!std::isfinite(component)) {
                static const char* const names[] = {"tension", "bias", "continuity"};
                report.Problem("triple " + std::to_string(t) + ": " + names[c] + " is " + FormatFloat(component) +
                               ": the loader keeps it; the tangents it feeds are not numbers");
            }
        }
    }
}

void CheckTimerName(const TovFileBlock* block, Report& report) {
    if (block == nullptr) {
        report.Note("no NAME block: the envelope keeps the timer it has (it was saved without a named timer)");
        return;
    }
    const std::vector<uint8_t>& data = block->data;
    if (data.empty()) {
        report.Problem("NAME is empty: the loader leaves the timer binding as it was");
        return;
    }
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    if (zero == data.begin()) {
        report.Problem("NAME holds an empty name: the loader asks the timer service for it and gets no timer");
    } else if (zero == data.end()) {
        report.Problem("NAME has no zero byte: the loader takes all " + std::to_string(data.size()) +
                       " bytes as the name");
    } else if (zero + 1 != data.end()) {
        report.Problem("NAME has " + Plural(static_cast<size_t>(data.end() - zero - 1), "byte", "bytes") +
                       " after its zero byte: the loader ignores them");
    }
}

void CheckEnvelope(const ProjectChannelRecord& record, Report& report) {
    std::map<std::string, size_t> counts;
    for (const TovFileBlock& block : record.blocks) ++counts[block.tag];
    for (const char* tag : {kKeysTag, kTriplesTag, kFloatTag, kTimerTag, kInsertTypeTag}) {
        if (counts[tag] > 1)
            report.Problem(std::to_string(counts[tag]) + " blocks " + tag + ": the loader reads the first");
    }
    const TovFileBlock* keys = FindBlock(record, kKeysTag);
    const TovFileBlock* triples = FindBlock(record, kTriplesTag);
    const TovFileBlock* value = FindBlock(record, kFloatTag);
    const TovFileBlock* timer = FindBlock(record, kTimerTag);
    if (keys == nullptr) {
        if (triples != nullptr || value != nullptr || timer != nullptr) {
            report.Problem(
                "no ENV1 block, but other envelope blocks: the loader reads none of them and keeps the keys the "
                "envelope has (a new envelope stays empty)");
        } else {
            report.Note("no keys (an envelope without keys saves no blocks of its own)");
        }
        return;
    }
    report.Note("ENV1: " + Plural(keys->data.size() / 9, "key", "keys"));
    const size_t wanted = CheckKeys(keys->data, report);
    if (triples == nullptr) {
        report.Problem(
            "no TCBS block: LoadChannel answers false; the keys are rebuilt with zero TCB components, and TCCF "
            "and NAME are not read");
        return;
    }
    report.Note("TCBS: " + Plural(triples->data.size() / 12, "triple", "triples") + ", the Hermite keys take " +
                std::to_string(wanted));
    CheckTriples(triples->data, wanted, report);
    if (value == nullptr) {
        report.Problem("no TCCF block: the loader leaves the envelope's float as it was");
    } else if (value->data.size() != 4) {
        report.Problem("TCCF holds " + Plural(value->data.size(), "byte", "bytes") + ", not 4: the loader ignores it");
    } else if (!std::isfinite(FloatAt(value->data, 0))) {
        report.Problem("TCCF holds " + FormatFloat(FloatAt(value->data, 0)) +
                       ": the envelope answers it while it has no keys");
    }
    CheckTimerName(timer, report);
    if (const TovFileBlock* insert = FindBlock(record, kInsertTypeTag)) {
        if (insert->data.size() != 1 || insert->data[0] > kHermite) {
            report.Problem("ITYP is not one byte of a type code: envhost ignores it and keeps the insert type hermite");
        }
    }
}

}  // namespace

size_t CheckProject(const ProjectFile& project, const std::string& name, const ModuleRegistry& modules,
                    std::ostream& out) {
    const auto& records = project.Records();
    const GUID envelopeType = modules.EnvelopeModule().record.typeGuid;
    out << "project file '" << name << "': " << Plural(records.size(), "record", "records") << "\n";
    size_t problems = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        const ProjectChannelRecord& record = records[r];
        if (record.typeGuid != envelopeType) {
            out << "record " << r << ": type " << FormatGuid(record.typeGuid) << ", not an envelope: not checked\n";
            continue;
        }
        out << "record " << r << ": envelope, " << Plural(record.blocks.size(), "block", "blocks") << "\n";
        Report report(out);
        CheckEnvelope(record, report);
        // What the module's loader makes of it, in a scratch envelope.
        LoadedEnvelope loaded = LoadEnvelopeRecord(project, r, modules);
        report.Note(std::string("load: LoadChannel answers ") + (loaded.loaded ? "true" : "false") +
                    ", the envelope holds " +
                    Plural(static_cast<size_t>(loaded.envelope->GetKeyCount()), "key", "keys"));
        problems += report.Problems();
    }
    out << (problems == 0 ? std::string("no damage found") : Plural(problems, "problem", "problems") + " found")
        << "\n";
    return problems;
}

}  // namespace envhost

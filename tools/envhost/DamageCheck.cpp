// `check`: what is wrong with each envelope's blocks and what the loader does with it. The
// blocks are read by the module's own layout (EnvelopeBlockLayout.h), and a scratch load through
// the module confirms that it loads the keys as described here.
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

using envelope_blocks::ComponentOffset;
using envelope_blocks::FrameOffset;
using envelope_blocks::kFloatBlockSize;
using envelope_blocks::kKeyRecordSize;
using envelope_blocks::kTripleRecordSize;
using envelope_blocks::TypeOffset;
using envelope_blocks::ValueOffset;

// Writes findings to the stream and counts only the problems; notes are printed without being
// counted. CheckProject makes one for each envelope record and adds its count to the total.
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

// Counts whole records only. The checks below take their loop bounds from it, so that the bytes of
// an incomplete record at the end are not read as a key.
size_t KeysIn(const std::vector<uint8_t>& data) { return static_cast<size_t>(envelope_blocks::KeyCount(data.size())); }
size_t TriplesIn(const std::vector<uint8_t>& data) {
    return static_cast<size_t>(envelope_blocks::TripleCount(data.size()));
}

// The type that the loader gives a stored type code: a code that names no interpolator leaves
// the key constant.
uint8_t LoadedType(uint8_t code) { return code > kHermite ? kConstant : code; }

// The keys' frames, values and type codes; answers the number of Hermite keys' triples the
// loader will take, by the rule the save follows.
size_t CheckKeys(const std::vector<uint8_t>& data, Report& report) {
    const size_t n = KeysIn(data);
    const std::string recordSize = std::to_string(kKeyRecordSize);
    // With no whole key there is nothing to index, so the check ends here. The answer 0 makes
    // CheckTriples report whatever triples are stored as surplus.
    if (n == 0) {
        report.Problem("ENV1 holds " + Plural(data.size(), "byte", "bytes") + ", fewer than the " + recordSize +
                       " of one key: the loader empties the envelope");
        return 0;
    }
    if (data.size() % kKeyRecordSize != 0) {
        report.Problem("ENV1 holds " + std::to_string(data.size()) + " bytes, not a multiple of " + recordSize +
                       ": the loader reads " + Plural(n, "key", "keys") + " and ignores the last " +
                       Plural(data.size() % kKeyRecordSize, "byte", "bytes"));
    }
    size_t triples = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string key = "key " + std::to_string(i) + ": ";
        // The offsets take the key count as well as the index, so n has to be the count derived
        // from this same block.
        const float frame = FloatAt(data, FrameOffset(n, i));
        const float value = FloatAt(data, ValueOffset(n, i));
        const uint8_t type = data[TypeOffset(n, i)];
        // A key gets at most one finding about its frame. NaN is tested first because it compares
        // false with everything and would slip through the order tests below.
        if (std::isnan(frame)) {
            report.Problem(key + "frame is not a number [" + FloatBits(frame) +
                           "]: the loader keeps it; lookups and evaluation around it go wrong");
        } else if (std::isinf(frame)) {
            report.Problem(key + "frame is " + FormatFloat(frame) +
                           ": the loader keeps it; the segments next to it have no finite length");
        } else if (i > 0 && !std::isnan(FloatAt(data, FrameOffset(n, i - 1)))) {
            // Only neighbours are compared: for frames 0, 10, 5, 7 key 2 is reported (5 after 10)
            // and key 3 is not (7 after 5). A key that follows a NaN frame is not compared at all.
            const float before = FloatAt(data, FrameOffset(n, i - 1));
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
        const bool last = i + 1 == n;
        // Testing `last` first keeps the read of the next key's type inside the keys. Both types
        // go through LoadedType, so a key with an unknown code counts as constant in the rule for
        // triples, as it does in the loader.
        const bool nextIsHermite = !last && LoadedType(data[TypeOffset(n, i + 1)]) == kHermite;
        triples += envelope_blocks::TriplesStoredBy(LoadedType(type) == kHermite, last, nextIsHermite);
    }
    return triples;
}

// `wanted` is the number that CheckKeys answered. An incomplete triple at the end and a wrong
// count are separate findings, so one block can give both. With 2 whole triples and 3 wanted, the
// third is left zero; with 5 and 3 wanted, the last 2 are ignored.
void CheckTriples(const std::vector<uint8_t>& data, size_t wanted, Report& report) {
    const size_t m = TriplesIn(data);
    if (data.size() % kTripleRecordSize != 0) {
        report.Problem("TCBS holds " + std::to_string(data.size()) + " bytes, not a multiple of " +
                       std::to_string(kTripleRecordSize) + ": the loader reads " + Plural(m, "triple", "triples") +
                       " and ignores the last " + Plural(data.size() % kTripleRecordSize, "byte", "bytes"));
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
            const float component = FloatAt(data, ComponentOffset(m, t, c));
            if (!std::isfinite(component)) {
                static const char* const names[] = {"tension", "bias", "continuity"};
                report.Problem("triple " + std::to_string(t) + ": " + names[c] + " is " + FormatFloat(component) +
                               ": the loader keeps it; the tangents it feeds are not numbers");
            }
        }
    }
}

// A missing block is only a note, while an empty or malformed one is a problem. The cases exclude
// each other, so a call reports at most one finding.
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
        // For the 7 bytes of "main", a zero and "xy", the zero is at index 4 and 7 - 4 - 1 = 2
        // bytes follow it.
        report.Problem("NAME has " + Plural(static_cast<size_t>(data.end() - zero - 1), "byte", "bytes") +
                       " after its zero byte: the loader ignores them");
    }
}

// After the search for duplicates this follows the loader's order, ENV1, TCBS, TCCF, NAME, and
// returns where the loader would stop, so the contents of blocks that it does not reach are not
// judged. ITYP comes last and is judged by envhost's own rule, not the module's.
void CheckEnvelope(const ProjectChannelRecord& record, Report& report) {
    std::map<std::string, size_t> counts;
    for (const TovFileBlock& block : record.blocks) ++counts[block.tag];
    // Duplicates are counted over all blocks first, since FindBlock below gives a single block for
    // a tag and would hide the others.
    for (const char* tag : {kKeysTag, kTriplesTag, kFloatTag, kTimerTag, kInsertTypeTag}) {
        if (counts[tag] > 1)
            report.Problem(std::to_string(counts[tag]) + " blocks " + tag + ": the loader reads the first");
    }
    const TovFileBlock* keys = FindBlock(record, kKeysTag);
    const TovFileBlock* triples = FindBlock(record, kTriplesTag);
    const TovFileBlock* value = FindBlock(record, kFloatTag);
    const TovFileBlock* timer = FindBlock(record, kTimerTag);
    if (keys == nullptr) {
        // An ITYP block alone does not count here: only TCBS, TCCF or NAME without ENV1 is a
        // problem.
        if (triples != nullptr || value != nullptr || timer != nullptr) {
            report.Problem(
                "no ENV1 block, but other envelope blocks: the loader reads none of them and keeps the keys the "
                "envelope has (a new envelope stays empty)");
        } else {
            report.Note("no keys (an envelope without keys saves no blocks of its own)");
        }
        return;
    }
    report.Note("ENV1: " + Plural(KeysIn(keys->data), "key", "keys"));
    const size_t wanted = CheckKeys(keys->data, report);
    // The findings of CheckKeys are already reported at this point and stay counted; only the
    // number of triples it answered goes unused.
    if (triples == nullptr) {
        report.Problem(
            "no TCBS block: LoadChannel answers false; the keys are rebuilt with zero TCB components, and TCCF "
            "and NAME are not read");
        return;
    }
    report.Note("TCBS: " + Plural(TriplesIn(triples->data), "triple", "triples") + ", the Hermite keys take " +
                std::to_string(wanted));
    CheckTriples(triples->data, wanted, report);
    if (value == nullptr) {
        report.Problem("no TCCF block: the loader leaves the envelope's float as it was");
    } else if (value->data.size() != kFloatBlockSize) {
        // The size test comes before FloatAt, so a float is read only from a block of exactly the
        // expected size.
        report.Problem("TCCF holds " + Plural(value->data.size(), "byte", "bytes") + ", not " +
                       std::to_string(kFloatBlockSize) + ": the loader ignores it");
    } else if (!std::isfinite(FloatAt(value->data, 0))) {
        report.Problem("TCCF holds " + FormatFloat(FloatAt(value->data, 0)) +
                       ": the envelope answers it while it has no keys");
    }
    CheckTimerName(timer, report);
    // A missing ITYP is not reported. The size test stands first, so data[0] is read only when
    // there is a byte to read.
    if (const TovFileBlock* insert = FindBlock(record, kInsertTypeTag)) {
        if (insert->data.size() != 1 || insert->data[0] > kHermite) {
            report.Problem("ITYP is not one byte of a type code: envhost ignores it and keeps the insert type hermite");
        }
    }
}

// Bits are compared because damaged floats are expected here: a NaN that loads unchanged would
// differ from itself under ==, while 0 and -0 would pass as equal though their bits differ.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const char* const kLoadsOtherwise = ": the module loads otherwise than this check describes";

// The key count, the frames and values bit for bit and the types; false after reporting the
// first difference.
bool KeysLoadAsDescribed(const std::vector<uint8_t>& data, Kel_EnvelopeChannel& loaded, Report& report) {
    const size_t n = KeysIn(data);
    const auto count = static_cast<size_t>(loaded.GetKeyCount());
    // The counts have to agree before any key is compared, since the loop uses one index for both
    // the block and the loaded envelope. With n at 0 the loop does not run and the answer is true.
    if (count != n) {
        report.Problem("the loader made " + Plural(count, "key", "keys") + " of ENV1's " + std::to_string(n) +
                       kLoadsOtherwise);
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        const float frame = loaded.GetKeyFrame(index);
        const float value = loaded.GetKeyValue(index);
        // The expected type passes through LoadedType, so an unknown code that the loader made
        // constant is no difference; CheckKeys has reported it already.
        if (!SameBits(frame, FloatAt(data, FrameOffset(n, i))) || !SameBits(value, FloatAt(data, ValueOffset(n, i))) ||
            loaded.GetKeyType(index) != LoadedType(data[TypeOffset(n, i)])) {
            report.Problem("key " + std::to_string(i) + ": the loader made frame " + FormatFloat(frame) + ", value " +
                           FormatFloat(value) + ", type " + TypeName(loaded.GetKeyType(index)) + kLoadsOtherwise);
            return false;
        }
    }
    return true;
}

// The stored triple that each Hermite key's own parameters come from, by the layout's rule.
void TriplesLoadAsDescribed(const std::vector<uint8_t>& data, Kel_EnvelopeChannel& loaded, Report& report) {
    const size_t m = TriplesIn(data);
    const int n = loaded.GetKeyCount();
    // Counts stored triples, not keys: it moves on by what TriplesStoredBy gives for each Hermite
    // key, the same rule by which CheckKeys summed them, and other keys leave it alone.
    size_t t = 0;
    for (int i = 0; i < n; ++i) {
        if (loaded.GetKeyType(i) != kHermite) continue;
        // The bound on t stops at the stored triples: when TCBS is short, the keys past its last
        // triple are not compared, as CheckTriples has reported the shortage.
        for (uint8_t c = 0; c < 3 && t < m; ++c) {
            if (!SameBits(loaded.GetKeyParameter(i, c), FloatAt(data, ComponentOffset(m, t, c)))) {
                report.Problem("key " + std::to_string(i) + ": the loader did not give it stored triple " +
                               std::to_string(t) + kLoadsOtherwise);
                return;
            }
        }
        t += envelope_blocks::TriplesStoredBy(true, i + 1 == n, loaded.GetKeyType(i + 1) == kHermite);
    }
}

// What this check describes against what the module's loader made of the blocks. They differ
// only for a module that loads otherwise than the layout and the rules described here.
void CompareWithLoad(const ProjectChannelRecord& record, Kel_EnvelopeChannel& loaded, Report& report) {
    const TovFileBlock* keys = FindBlock(record, kKeysTag);
    // Triples are compared only after the keys agree, because TriplesLoadAsDescribed takes the key
    // count and the types from the loaded envelope.
    if (keys == nullptr || !KeysLoadAsDescribed(keys->data, loaded, report)) return;
    if (const TovFileBlock* triples = FindBlock(record, kTriplesTag))
        TriplesLoadAsDescribed(triples->data, loaded, report);
}

}  // namespace

// Goes through the records in file order and answers the number of problems over all of them. For
// each envelope the stored blocks are judged first and then compared with a real load, so a
// disagreement between the two adds to the count. Records of other types are listed but add
// nothing.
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
        // This is a note, so a load that answers false does not count by itself; a missing TCBS
        // block has been counted by CheckEnvelope.
        report.Note(std::string("load: LoadChannel answers ") + (loaded.loaded ? "true" : "false") +
                    ", the envelope holds " +
                    Plural(static_cast<size_t>(loaded.envelope->GetKeyCount()), "key", "keys"));
        CompareWithLoad(record, *loaded.envelope, report);
        problems += report.Problems();
    }
    // The last line reads "no damage found" for 0, "1 problem found" for 1 and "3 problems found"
    // for 3.
    out << (problems == 0 ? std::string("no damage found") : Plural(problems, "problem", "problems") + " found")
        << "\n";
    return problems;
}

}  // namespace envhost

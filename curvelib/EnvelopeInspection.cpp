/*
 * Describes, from an envelope's stored blocks alone, what is wrong or odd in them and what the
 * loader will make of it, then holds that description against an envelope really loaded.
 * InspectBlocks takes the blocks in turn, and the number of triples that CheckKeys derives from
 * the key types is what CheckTriples measures TCBS by. CompareWithLoad feeds the loaded keys in
 * order through a LoadComparison, which stops at the first difference. Both halves hand their
 * findings to the caller's sink as they arise, and both rest on the same rules for type codes and
 * for the triples each key stores.
 */
#include "curvelib/EnvelopeInspection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "curvelib/Curve.h"
#include "curvelib/CurveEnvelope.h"
#include "curvelib/FloatText.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/TcbRange.h"
#include "envelope/Envelope.h"

namespace envhost {
namespace {

using envelope_blocks::ComponentOffset;
using envelope_blocks::FrameOffset;
using envelope_blocks::kFloatBlockSize;
using envelope_blocks::kKeyRecordSize;
using envelope_blocks::kTripleRecordSize;
using envelope_blocks::TypeOffset;
using envelope_blocks::ValueOffset;

// Indexed by the component number that ComponentOffset takes, the same order as the components
// array in LoadComparison::Key.
const char* const kComponentNames[] = {"tension", "bias", "continuity"};

// Hands findings to the sink, with the block, key and triple they are about.
class Report {
public:
    explicit Report(const FindingSink& findings) : sink(findings) {}
    void Problem(const std::string& text, const char* block = "", std::optional<size_t> key = std::nullopt,
                 std::optional<size_t> triple = std::nullopt) {
        sink(Finding{Finding::Kind::kProblem, block, key, triple, text});
    }
    void Unusual(const std::string& text, const char* block, size_t key, std::optional<size_t> triple = std::nullopt) {
        sink(Finding{Finding::Kind::kUnusual, block, key, triple, text});
    }
    void Note(const std::string& text, const char* block = "") {
        sink(Finding{Finding::Kind::kNote, block, std::nullopt, std::nullopt, text});
    }

private:
    // Held by reference, so a Report must not outlive the sink it was made with.
    const FindingSink& sink;
};

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whole records only: trailing bytes that do not fill one are left out of the count and reported
// by the callers. The offset functions take this count besides the index, so it has to be known
// before any key is read.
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
    // Answering 0 here means that any triple in TCBS is then reported as one too many.
    if (n == 0) {
        report.Problem("ENV1 holds " + Plural(data.size(), "byte", "bytes") + ", fewer than the " + recordSize +
                           " of one key: the loader empties the envelope",
                       kKeysTag);
        return 0;
    }
    if (data.size() % kKeyRecordSize != 0) {
        report.Problem("ENV1 holds " + std::to_string(data.size()) + " bytes, not a multiple of " + recordSize +
                           ": the loader reads " + Plural(n, "key", "keys") + " and ignores the last " +
                           Plural(data.size() % kKeyRecordSize, "byte", "bytes"),
                       kKeysTag);
    }
    size_t triples = 0;
    for (size_t i = 0; i < n; ++i) {
        // Made only for a problem: this runs for every key.
        const auto key = [i] { return "key " + std::to_string(i) + ": "; };
        const float frame = FloatAt(data, FrameOffset(n, i));
        const float value = FloatAt(data, ValueOffset(n, i));
        const uint8_t type = data[TypeOffset(n, i)];
        // Tested first because every ordered comparison with nan is false: such a frame would pass
        // the order tests below unnoticed.
        if (std::isnan(frame)) {
            report.Problem(key() + "frame is not a number [" + FloatBits(frame) +
                               "]: the loader keeps it; lookups and evaluation around it go wrong",
                           kKeysTag, i);
        } else if (std::isinf(frame)) {
            report.Problem(key() + "frame is " + FormatFloat(frame) +
                               ": the loader keeps it; the segments next to it have no finite length",
                           kKeysTag, i);
        } else if (i > 0 && !std::isnan(FloatAt(data, FrameOffset(n, i - 1)))) {
            // Only the direct predecessor counts, and one that is nan is passed over. For frames
            // 0, 10, 5, 7 key 2 is reported, since 5 is below 10, but key 3 is not, since 7 is
            // above 5.
            const float before = FloatAt(data, FrameOffset(n, i - 1));
            if (frame < before) {
                report.Problem(key() + "frame " + FormatFloat(frame) + " is below key " + std::to_string(i - 1) +
                                   "'s frame " + FormatFloat(before) +
                                   ": the loader does not sort; lookups and evaluation assume ascending frames",
                               kKeysTag, i);
            } else if (frame == before) {
                // Compared as numbers, so -0.0 after 0.0 counts as a repeat.
                report.Problem(key() + "frame " + FormatFloat(frame) + " repeats key " + std::to_string(i - 1) +
                                   "'s: the loader keeps both; the segment between them has zero length",
                               kKeysTag, i);
            }
        }
        // Stands apart from the chain of frame tests, so one key can be reported for its frame,
        // its value and its type.
        if (!std::isfinite(value)) {
            report.Problem(key() + "value is " + FormatFloat(value) + " [" + FloatBits(value) +
                               "]: the loader keeps it; the curve near the key is not a number",
                           kKeysTag, i);
        }
        if (type > kHermite) {
            report.Problem(key() + "type code " + std::to_string(type) +
                               " names no interpolator: the loader leaves the key constant",
                           kKeysTag, i);
        }
        // The test of last also keeps the next line from reading a type code past the last key.
        const bool last = i + 1 == n;
        const bool nextIsHermite = !last && LoadedType(data[TypeOffset(n, i + 1)]) == kHermite;
        // Types are taken as the loader will see them: a code that names no interpolator counts as
        // a constant key here, not as a Hermite one.
        triples += envelope_blocks::TriplesStoredBy(LoadedType(type) == kHermite, last, nextIsHermite);
    }
    return triples;
}

// The `wanted` count comes from CheckKeys. A block can be reported both for a broken length and
// for a wrong number of whole triples.
void CheckTriples(const std::vector<uint8_t>& data, size_t wanted, Report& report) {
    const size_t m = TriplesIn(data);
    if (data.size() % kTripleRecordSize != 0) {
        report.Problem("TCBS holds " + std::to_string(data.size()) + " bytes, not a multiple of " +
                           std::to_string(kTripleRecordSize) + ": the loader reads " + Plural(m, "triple", "triples") +
                           " and ignores the last " + Plural(data.size() % kTripleRecordSize, "byte", "bytes"),
                       kTriplesTag);
    }
    // With 3 triples stored and 5 wanted, the first 3 are filled and 2 stay zero; with 5 stored
    // and 3 wanted, the last 2 are ignored.
    if (m < wanted) {
        report.Problem("TCBS holds " + Plural(m, "triple", "triples") + ", the Hermite keys take " +
                           std::to_string(wanted) + ": the loader fills the first " + std::to_string(m) +
                           " and leaves the rest zero",
                       kTriplesTag);
    } else if (m > wanted) {
        report.Problem("TCBS holds " + Plural(m, "triple", "triples") + ", the Hermite keys take " +
                           std::to_string(wanted) + ": the loader ignores the last " + std::to_string(m - wanted),
                       kTriplesTag);
    }
    for (size_t t = 0; t < m; ++t) {
        for (size_t c = 0; c < 3; ++c) {
            const float component = FloatAt(data, ComponentOffset(m, t, c));
            if (!std::isfinite(component)) {
                report.Problem("triple " + std::to_string(t) + ": " + kComponentNames[c] + " is " +
                                   FormatFloat(component) +
                                   ": the loader keeps it; the tangents it feeds are not numbers",
                               kTriplesTag, std::nullopt, t);
            }
        }
    }
}

// The Hermite keys' own TCB components (the stored triple that becomes each one's left triple)
// that are finite but outside the usual range.
void CheckTcbRange(const std::vector<uint8_t>& keys, const std::vector<uint8_t>& triples, Report& report) {
    const size_t n = KeysIn(keys);
    const size_t m = TriplesIn(triples);
    // The stored triple that belongs to the Hermite key at hand. It moves forward with the keys,
    // and the walk ends when the stored triples run out.
    size_t t = 0;
    for (size_t i = 0; i < n && t < m; ++i) {
        if (LoadedType(keys[TypeOffset(n, i)]) != kHermite) continue;
        for (size_t c = 0; c < 3; ++c) {
            const float component = FloatAt(triples, ComponentOffset(m, t, c));
            // Components that are inf or nan were already reported by CheckTriples, so they are
            // not reported a second time here.
            if (std::isfinite(component) && IsUnusualTcb(component)) {
                report.Unusual("key " + std::to_string(i) + ": " + kComponentNames[c] + " " + FormatFloat(component) +
                                   " (triple " + std::to_string(t) +
                                   ") lies outside -1 to 1: the loader keeps it, and the curve may overshoot far "
                                   "beyond its keys",
                               kTriplesTag, i, t);
            }
        }
        const bool last = i + 1 == n;
        // The step has to follow the same rule as the sum in CheckKeys. Moving by one regardless
        // of the next key could pair later keys with triples that are not theirs.
        t += envelope_blocks::TriplesStoredBy(true, last, !last && LoadedType(keys[TypeOffset(n, i + 1)]) == kHermite);
    }
}

// Neighbouring keys whose values span beyond a float: sound, but the curve between them is inf
// or nan, which a curve file's reader warns of.
void CheckValueSpans(const std::vector<uint8_t>& keys, Report& report) {
    const size_t n = KeysIn(keys);
    // Written as i + 1 < n because n is unsigned: with no keys, n - 1 would wrap round to a huge
    // number.
    for (size_t i = 0; i + 1 < n; ++i) {
        const float value = FloatAt(keys, ValueOffset(n, i));
        const float next = FloatAt(keys, ValueOffset(n, i + 1));
        // Ends that are not finite were reported by CheckKeys. An example of what remains is -3e38
        // next to 3e38: each is a sound float, but they differ by 6e38.
        if (!std::isfinite(value) || !std::isfinite(next) || !ValuesSpanBeyondFloat(value, next)) continue;
        report.Unusual("key " + std::to_string(i) + ": value " + FormatFloat(value) + " and key " +
                           std::to_string(i + 1) + "'s value " + FormatFloat(next) +
                           " differ by more than the largest float (3.4028235e+38): the curve between them "
                           "evaluates to inf or nan",
                       kKeysTag, i);
    }
}

// A missing block is only a note, since an envelope without a named timer is saved that way. What
// is odd within a block that is there is a problem.
void CheckTimerName(const TovFileBlock* block, Report& report) {
    if (block == nullptr) {
        report.Note("no NAME block: the envelope keeps the timer it has (it was saved without a named timer)");
        return;
    }
    const std::vector<uint8_t>& data = block->data;
    // Has to come before the search: in an empty block begin and end are the same, and it would be
    // taken for an empty name.
    if (data.empty()) {
        report.Problem("NAME is empty: the loader leaves the timer binding as it was", kTimerTag);
        return;
    }
    // The place of the first zero byte decides the case: at the start, nowhere, or before the end.
    // For the bytes a, b, 0, c, d it is at index 2, and 5 - 2 - 1 gives 2 ignored bytes.
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    if (zero == data.begin()) {
        report.Problem("NAME holds an empty name: the loader asks the timer service for it and gets no timer",
                       kTimerTag);
    } else if (zero == data.end()) {
        report.Problem(
            "NAME has no zero byte: the loader takes all " + std::to_string(data.size()) + " bytes as the name",
            kTimerTag);
    } else if (zero + 1 != data.end()) {
        report.Problem("NAME has " + Plural(static_cast<size_t>(data.end() - zero - 1), "byte", "bytes") +
                           " after its zero byte: the loader ignores them",
                       kTimerTag);
    }
}

// Bits rather than ==, so that a nan kept unchanged counts as the same, while 0.0 and -0.0 count
// as different.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Ends the problems that LoadComparison reports. They mean that the loader and the description
// given by InspectBlocks disagree, which is not in itself damage in the block.
const char* const kLoadsOtherwise = ": the module loads otherwise than this check describes";

}  // namespace

// Goes as far as the loader does. Without ENV1 nothing further is inspected, and without TCBS the
// check ends after the keys, so TCCF, NAME and ITYP are then looked at only for duplicates.
void InspectBlocks(const std::vector<TovFileBlock>& blocks, const FindingSink& sink, Findings which) {
    Report report(sink);
    std::map<std::string, size_t> counts;
    for (const TovFileBlock& block : blocks) ++counts[block.tag];
    for (const char* tag : {kKeysTag, kTriplesTag, kFloatTag, kTimerTag, kInsertTypeTag}) {
        if (counts[tag] > 1) {
            report.Problem(std::to_string(counts[tag]) + " blocks " + tag + ": the loader reads the first", tag);
        }
    }
    const TovFileBlock* keys = FindBlock(blocks, kKeysTag);
    const TovFileBlock* triples = FindBlock(blocks, kTriplesTag);
    const TovFileBlock* value = FindBlock(blocks, kFloatTag);
    const TovFileBlock* timer = FindBlock(blocks, kTimerTag);
    // No blocks of its own is how an envelope without keys is saved, hence only a note. Triples, a
    // float or a timer without ENV1 is a problem.
    if (keys == nullptr) {
        if (triples != nullptr || value != nullptr || timer != nullptr) {
            report.Problem(
                "no ENV1 block, but other envelope blocks: the loader reads none of them and keeps the keys the "
                "envelope has (a new envelope stays empty)",
                kKeysTag);
        } else {
            report.Note("no keys (an envelope without keys saves no blocks of its own)");
        }
        return;
    }
    report.Note("ENV1: " + Plural(KeysIn(keys->data), "key", "keys"), kKeysTag);
    // Carries the count from the key types over to the check of TCBS below.
    const size_t wanted = CheckKeys(keys->data, report);
    // This check and CheckTcbRange are the two that report unusual findings; for another choice of
    // Findings only problems and notes remain.
    if (which == Findings::kAll) CheckValueSpans(keys->data, report);
    if (triples == nullptr) {
        report.Problem(
            "no TCBS block: LoadChannel answers false; the keys are rebuilt with zero TCB components, and TCCF "
            "and NAME are not read",
            kTriplesTag);
        return;
    }
    report.Note("TCBS: " + Plural(TriplesIn(triples->data), "triple", "triples") + ", the Hermite keys take " +
                    std::to_string(wanted),
                kTriplesTag);
    CheckTriples(triples->data, wanted, report);
    if (which == Findings::kAll) CheckTcbRange(keys->data, triples->data, report);
    if (value == nullptr) {
        report.Problem("no TCCF block: the loader leaves the envelope's float as it was", kFloatTag);
    } else if (value->data.size() != kFloatBlockSize) {
        report.Problem("TCCF holds " + Plural(value->data.size(), "byte", "bytes") + ", not " +
                           std::to_string(kFloatBlockSize) + ": the loader ignores it",
                       kFloatTag);
    } else if (!std::isfinite(FloatAt(value->data, 0))) {
        report.Problem(
            "TCCF holds " + FormatFloat(FloatAt(value->data, 0)) + ": the envelope answers it while it has no keys",
            kFloatTag);
    }
    CheckTimerName(timer, report);
    // A missing ITYP gives no finding.
    if (const TovFileBlock* insert = FindBlock(blocks, kInsertTypeTag)) {
        // The size test comes first, so that data[0] is not read from an empty block.
        if (insert->data.size() != 1 || insert->data[0] > kHermite) {
            report.Problem("ITYP is not one byte of a type code: envhost ignores it and keeps the insert type hermite",
                           kInsertTypeTag);
        }
    }
}

// Tells an expected false from one without a reason. Without ENV1 the answer is no, even when TCBS
// is missing too.
bool LoadAnswersFalse(const std::vector<TovFileBlock>& blocks) {
    return FindBlock(blocks, kKeysTag) != nullptr && FindBlock(blocks, kTriplesTag) == nullptr;
}

// Keeps the addresses of the blocks' data, so the blocks must stay in place and unchanged while
// the comparison is in use. A missing block leaves its count at 0.
LoadComparison::LoadComparison(const std::vector<TovFileBlock>& blocks, const FindingSink& findings) : sink(findings) {
    if (const TovFileBlock* block = FindBlock(blocks, kKeysTag)) keys = &block->data;
    if (const TovFileBlock* block = FindBlock(blocks, kTriplesTag)) triples = &block->data;
    n = keys != nullptr ? KeysIn(*keys) : 0;
    m = triples != nullptr ? TriplesIn(*triples) : 0;
}

// Call this before Key and stop on false: Key reads the stored record i without testing it against
// n. Without ENV1 there is nothing to compare with, so any count passes.
bool LoadComparison::Count(size_t count) {
    if (keys == nullptr || count == n) return true;
    Report(sink).Problem(
        "the loader made " + Plural(count, "key", "keys") + " of ENV1's " + std::to_string(n) + kLoadsOtherwise,
        kKeysTag);
    return false;
}

// Has to be called for keys 0, 1, 2 and so on without gaps, because the index of the next stored
// triple is carried from one call to the next.
bool LoadComparison::Key(size_t i, const CurveKey& key) {
    if (keys == nullptr) return true;
    const std::vector<uint8_t>& data = *keys;
    if (!SameBits(key.frame, FloatAt(data, FrameOffset(n, i))) ||
        !SameBits(key.value, FloatAt(data, ValueOffset(n, i))) || key.type != LoadedType(data[TypeOffset(n, i)])) {
        Report(sink).Problem("key " + std::to_string(i) + ": the loader made frame " + FormatFloat(key.frame) +
                                 ", value " + FormatFloat(key.value) + ", type " + TypeName(key.type) + kLoadsOtherwise,
                             kKeysTag, i);
        return false;
    }
    // Without TCBS there is nothing to hold the components against.
    if (key.type != kHermite || triples == nullptr) return true;
    const float components[3] = {key.tension, key.bias, key.continuity};
    // Once the stored triples have run out, the remaining Hermite keys pass without a comparison
    // of their components.
    for (size_t c = 0; c < 3 && triple < m; ++c) {
        if (!SameBits(components[c], FloatAt(*triples, ComponentOffset(m, triple, c)))) {
            Report(sink).Problem("key " + std::to_string(i) + ": the loader did not give it stored triple " +
                                     std::to_string(triple) + kLoadsOtherwise,
                                 kTriplesTag, i, triple);
            return false;
        }
    }
    // The keys so far are as stored, so the next key's type is its stored one.
    const bool last = i + 1 == n;
    // Moves on only after a match, by the same rule as the walk in CheckTcbRange.
    triple += envelope_blocks::TriplesStoredBy(true, last, !last && LoadedType(data[TypeOffset(n, i + 1)]) == kHermite);
    return true;
}

void CompareWithLoad(const std::vector<TovFileBlock>& blocks, Kel_EnvelopeChannel& loaded, const FindingSink& sink) {
    LoadComparison comparison(blocks, sink);
    const int count = loaded.GetKeyCount();
    if (!comparison.Count(static_cast<size_t>(count))) return;
    for (int i = 0; i < count; ++i) {
        // One difference ends the comparison. Key returns false without moving its triple index,
        // so the keys after it could be held against the wrong triples.
        if (!comparison.Key(static_cast<size_t>(i), KeyOf(loaded, i))) return;
    }
}

}  // namespace envhost

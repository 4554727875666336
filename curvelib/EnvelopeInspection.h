// What an envelope record of a project file holds, read from its blocks by the module's own
// layout (EnvelopeBlockLayout.h) without loading it: damage and what the loader does with it,
// what is unusual but sound, and notes on what the blocks hold. `check` reports all of it;
// `show` refuses an envelope with damage, since it would not show what is stored.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "curvelib/Curve.h"
#include "curvelib/ModuleRegistry.h"
#include "host/ProjectFile.h"

namespace envhost {

struct Finding {
    enum class Kind {
        kProblem,  // damage: the loader reads something other than what a sound save holds
        kUnusual,  // sound, but likely not meant: a TCB component outside -1 to 1, values beyond a float apart
        kNote,     // what a block holds
    };
    Kind kind = Kind::kNote;
    std::string block;             // the tag of the block it is about, or empty
    std::optional<size_t> key;     // the key it is about
    std::optional<size_t> triple;  // the stored triple it is about
    std::string text;              // the whole finding, as the text report gives it
};

using FindingSink = std::function<void(const Finding&)>;

// The findings of an envelope record's blocks, in the order of the blocks: all of them, or
// without the search for unusual values when only problems matter.
enum class Findings { kAll, kProblemsAndNotes };
void InspectBlocks(const std::vector<TovFileBlock>& blocks, const FindingSink& sink, Findings which = Findings::kAll);

// Whether the blocks give LoadChannel a reason to answer false: keys without triples. A load
// that answers false otherwise ran out of memory, or the module loads otherwise than described.
bool LoadAnswersFalse(const std::vector<TovFileBlock>& blocks);

// What a load that answered false for no reason in the blocks is told as.
inline constexpr const char* kFalseWithoutReason =
    "LoadChannel answers false, which the blocks give it no reason to: the module may have run out of memory";

// What the module's loader made of the blocks, held against what InspectBlocks describes, key by
// key as the keys are read from the envelope: the key count, the frames and values bit for bit,
// the types, and the stored triple that each Hermite key's own parameters come from. They
// differ only for a module that loads otherwise than the layout says; the first difference is
// a problem.
class LoadComparison {
public:
    LoadComparison(const std::vector<TovFileBlock>& blocks, const FindingSink& findingSink);
    // Whether the envelope holds as many keys as stored; reports it when not.
    bool Count(size_t loadedCount);
    // Key `index` as read from the envelope, the keys before it having been given in order;
    // false after reporting a difference.
    bool Key(size_t index, const CurveKey& key);

private:
    const FindingSink& sink;
    const std::vector<uint8_t>* keys = nullptr;
    const std::vector<uint8_t>* triples = nullptr;
    size_t n = 0;
    size_t m = 0;
    size_t triple = 0;  // the stored triple of the next Hermite key
};

// The whole comparison of the loaded envelope.
void CompareWithLoad(const std::vector<TovFileBlock>& blocks, Kel_EnvelopeChannel& loaded, const FindingSink& sink);

}  // namespace envhost

// What an envelope record of a project file holds, read from its blocks by the module's own
// layout (EnvelopeBlockLayout.h) without loading it: damage and what the loader does with it,
// what is unusual but sound, and notes on what the blocks hold. `check` reports all of it;
// `show` refuses an envelope with damage, since it would not show what is stored.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "host/ProjectFile.h"
#include "tools/envhost/ModuleRegistry.h"

namespace envhost {

struct Finding {
    enum class Kind {
        kProblem,  // damage: the loader reads something other than what a sound save holds
        kUnusual,  // sound, but likely not meant: a TCB component outside -1 to 1
        kNote,     // what a block holds
    };
    Kind kind = Kind::kNote;
    std::string block;             // the tag of the block it is about, or empty
    std::optional<size_t> key;     // the key it is about
    std::optional<size_t> triple;  // the stored triple it is about
    std::string text;              // the whole finding, as the text report gives it
};

using FindingSink = std::function<void(const Finding&)>;

// Every finding of the record's blocks, in the order of the blocks.
void InspectBlocks(const ProjectChannelRecord& record, const FindingSink& sink);

// Compares what InspectBlocks describes with what the module's loader made of the blocks in
// `loaded`: the keys bit for bit, their types, and each Hermite key's stored triple. They
// differ only for a module that loads otherwise than the layout says; the first difference is
// a problem.
void CompareWithLoad(const ProjectChannelRecord& record, Kel_EnvelopeChannel& loaded, const FindingSink& sink);

}  // namespace envhost

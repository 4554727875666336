// The importers of `import`: the input is a key CSV or a glTF asset (JSON or binary) read from
// memory. A malformed input must be refused with InputError (anything else escaping is a
// finding); the keys of an input that reads must have ascending frames, each once. The module
// is linked in and registered as the tool's folder would register it, so that recorded keys are
// checked against the module's own, as every front end checks them.
//
// Input: one flag byte (bit 0: glTF, else key CSV; bit 1: resample a CUBICSPLINE sampler;
// bit 2: the second animation; bit 3: the second channel; bit 4: a rate of 30 frames per
// second rather than the asset's), then the file's bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "curvelib/LinkedModule.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolError.h"
#include "curvelib/ToolHost.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/KeysCsv.h"
#include "fuzz/CurveChecks.h"
#include "module/EnvelopeModule.h"

namespace {

// External buffers are looked up in a folder that does not exist, so that no input reads a
// file.
constexpr const char* kNoFolder = "no-such-folder-for-fuzzing/";

// A host and the linked module, fresh for each input.
struct LinkedHost {
    envhost::ToolHost host;
    envhost::ModuleRegistry modules;
    LinkedHost() { modules.Add(std::make_unique<envhost::LinkedModule>("envelope module", GetType, InitDLL)); }
};

envhost::Curve Import(uint8_t flags, const std::string& bytes) {
    if ((flags & 0x01u) == 0) return envhost::ParseKeysCsv(bytes, "fuzz input");
    LinkedHost linked;
    envhost::GltfImportOptions options;
    options.moduleKeys = envhost::ModuleKeys(linked.modules, linked.host.Timers());
    if ((flags & 0x02u) != 0) options.resampleStep = 0.5;
    options.animation = (flags & 0x04u) != 0 ? 1 : 0;
    options.channel = (flags & 0x08u) != 0 ? 1 : 0;
    if ((flags & 0x10u) != 0) options.fps = 30.0;
    return envhost::ImportGltf(bytes, "fuzz input", std::string(kNoFolder), options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        fuzz::CheckFramesAscend(Import(data[0], bytes));
    } catch (const envhost::InputError&) {}
    return 0;
}

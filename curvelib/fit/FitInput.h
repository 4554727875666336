// The samples that `envhost fit` fits, from anything `import` reads and from curves: a table of
// samples (CSV), a key CSV, a glTF or GLB animation, a curve file, or a project file's
// envelope. A table's rows are the samples; a curve of keys (every other input) is sampled
// through the module at its keys' frames and, with a step, every `step` frames between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"
#include "curvelib/fit/SampleCsv.h"

namespace envhost {

struct FitInputOptions {
    std::optional<size_t> record;     // a project file's record
    std::optional<size_t> animation;  // glTF
    std::optional<size_t> channel;    // glTF
    std::optional<double> fps;        // glTF
    std::optional<double> step;       // curves: frames between samples; glTF CUBICSPLINE: its resampling step
    SampleColumns columns;            // sample tables
};

// Samples by the most a fit takes, from a curve with a step or from a table.
inline constexpr size_t kMaxFitSamples = 50'000'000;
// A table of samples is read a chunk at a time, holding only the samples, up to this size; any
// other input is read whole, up to kMaxImportSize.
inline constexpr uint64_t kMaxTableSize = uint64_t{4} << 30;

struct FitInput {
    std::vector<float> frames;
    std::vector<float> values;
    std::string kind;  // "sample table", "key CSV", "glTF animation", "curve file", "project record N"
};

// The input at `path` ("-": standard input), told apart by its bytes: a project file by its
// signature, glTF by GLB's signature or, for JSON, by a .gltf or .glb name or a glTF option
// given; other JSON is a curve file; text whose header begins "frame,value,type" is a key CSV;
// any other text a sample table. Throws InputError for an unreadable input, for options that do
// not belong to its kind, and for a step or a table that gives more than kMaxFitSamples samples.
FitInput ReadFitInput(const std::string& path, const FitInputOptions& options, const ModuleRegistry& modules,
                      ToolHost& host);

}  // namespace envhost

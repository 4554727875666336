// Where `eval`, `sample` and `plot` take their envelopes from: a curve file, built into a new
// envelope through the module, or a record of a project file, loaded through the module as a
// host loads it.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "curvelib/InputFile.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"
#include "host/ProjectFile.h"

namespace envhost {

// An envelope, the name it goes by in titles and legends, and the input it came from as
// messages name it: the path ("<stdin>" for standard input), "FILE record N" for a record.
struct SourceEnvelope {
    EnvelopePtr envelope;
    std::string name;
    std::string where;
};

// Without `record`, the curve file at `path` ("-": standard input) built into a new envelope,
// named by the curve's "name" or else the file's name. With `record`, record N of the project
// file at `path` ("-": standard input), numbered as `envhost blocks` numbers records, named
// "FILE record N", taken as `show --record N` takes it. Throws InputError for a bad file and a
// record that does not exist or is no envelope, and Failure for an envelope that does not load
// as it is stored. A record's neighbouring keys whose values span beyond a float are warned of
// on standard error, as reading a curve file warns of them.
SourceEnvelope OpenEnvelope(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                            ToolHost& host);

// OpenEnvelope's two halves, for a caller that has read the project file or opened the curve
// file (with kCurveInput) itself: record N of the project read from `path`, and the curve read
// from the input opened at `path`.
SourceEnvelope RecordEnvelope(ProjectFile& project, const std::string& path, size_t index,
                              const ModuleRegistry& modules);
SourceEnvelope CurveEnvelope(InputFile& file, const std::string& path, const ModuleRegistry& modules, ToolHost& host);

// A curve file or a project file, read once: a project file when its first bytes begin as
// one (from a regular file, a pipe or standard input alike), else a curve file built into an
// envelope. Throws as ReadProjectInput and OpenEnvelope do.
struct CurveOrProject {
    std::optional<ProjectFile> project;
    std::optional<SourceEnvelope> curve;
};
CurveOrProject ReadCurveOrProject(const std::string& path, const ModuleRegistry& modules, ToolHost& host);

// The envelopes of each path in turn, for a plot: a curve file gives one; a project file gives
// record N with `record`, else every envelope it holds (records of other types are named in
// `notes` and left out). With `record` every path is read as a project file; without, an
// input is a project file when its first bytes begin as one, a pipe and standard input too.
// Throws as OpenEnvelope, InputError for a project file that holds no envelope, InputError for
// one of its envelopes that does not load, and Failure for one that does not load as it is
// stored.
std::vector<SourceEnvelope> OpenEnvelopes(const std::vector<std::string>& paths, std::optional<size_t> record,
                                          const ModuleRegistry& modules, ToolHost& host, std::ostream& notes);

}  // namespace envhost

// The envelope that `export` writes: built from a curve file, or loaded from a record of a
// project file, through the module either way, and the name the exported asset gives it.
#pragma once

#include <optional>
#include <string>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envhost {

struct ExportEnvelope {
    EnvelopePtr envelope;
    // The channel's name when it has one of its own (a curve's "name"), else "record N" for a
    // project's record, else the file's name without its folder and extension ("envelope" for
    // standard input).
    std::string name;
    // The input in messages about the curve: the path ("<stdin>" for standard input), and
    // " record N" after it for a project's record.
    std::string where;
};

// The name an exported asset gives an envelope named after a file: the path's last part
// without its extension, "envelope" for standard input ("-") and a name that would be empty.
std::string FileStem(const std::string& path);

// A curve file ("-" for standard input) or a project file, read as `eval` reads them: with
// `record` the path is a project file ("-" included) and the envelope its record N, taken as
// `show --record N` takes it; without, an input whose first bytes begin as a project file's
// (a pipe and standard input too) is one, and must hold exactly one envelope. Throws
// InputError for a bad file or record, and for `record` given with a regular file that is a
// curve file.
ExportEnvelope LoadExportSource(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                                ToolHost& host);

}  // namespace envhost

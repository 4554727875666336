// The envelope that `export` writes: built from a curve file, or loaded from a record of a
// project file, through the module either way.
#pragma once

#include <optional>
#include <string>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envhost {

// A curve file ("-" for standard input) or a project file, told apart by the project file's
// leading bytes. A project is read as `show` reads it: `record` picks the envelope, and is
// needed when the project holds more than one. Throws InputError for a bad file or record,
// and for `record` given with a curve file.
EnvelopePtr LoadExportSource(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                             ToolHost& host);

// A name for what the file holds, for the exported asset: the file's name without its folder
// and extension ("envelope" for standard input).
std::string SourceName(const std::string& path);

}  // namespace envhost

// The project commands: save curves into a project file, show a project's envelopes as curve
// JSON, list its blocks, and check it for damage.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/ProjectFile.h"
#include "tools/envhost/Curve.h"
#include "tools/envhost/ModuleRegistry.h"
#include "tools/envhost/ToolHost.h"

namespace envhost {

// Builds one envelope per curve, lets each save itself and adds the envhost insert type block:
// the project file's records. Throws Failure when a save fails.
ProjectFile BuildProject(const std::vector<Curve>& curves, const ModuleRegistry& modules, ToolHost& host);

// BuildProject, then writes the project file atomically. Throws Failure when a save or the
// write fails.
void SaveProject(const std::vector<Curve>& curves, const std::string& path, const ModuleRegistry& modules,
                 ToolHost& host);

// The envelopes of the project as curves, in record order, loaded through the module. Records
// of other types are named in `notes` and left out. With `record`, only that record. Throws
// InputError for an envelope that does not load cleanly or holds what a curve file cannot
// (frames out of order, numbers that are not finite).
std::vector<Curve> ShowProject(const ProjectFile& project, std::optional<size_t> record, const ModuleRegistry& modules,
                               ToolHost& host, std::ostream& notes);

// Every record and block with its tag, offset and size; the envelope blocks decoded field by
// field, the others as hex.
void DumpBlocks(const ProjectFile& project, const std::string& name, std::ostream& out);

// The damage report: for each envelope, what is wrong with its blocks and what the loader does
// with it, confirmed by loading it into a scratch envelope. Changes nothing. Answers the
// number of problems found.
size_t CheckProject(const ProjectFile& project, const std::string& name, const ModuleRegistry& modules,
                    std::ostream& out);

}  // namespace envhost

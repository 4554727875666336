// The project commands: save curves into a project file, show a project's envelopes as curve
// JSON, list its blocks, and check it for damage.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ToolHost.h"
#include "host/ProjectFile.h"

namespace envhost {

// Builds one envelope per curve, lets each save itself and adds the envhost insert type block:
// the project file's records. Throws Failure when a save fails.
ProjectFile BuildProject(const std::vector<Curve>& curves, const ModuleRegistry& modules, ToolHost& host);

// BuildProject, then writes the project file atomically. Throws Failure when a save or the
// write fails.
void SaveProject(const std::vector<Curve>& curves, const std::string& path, const ModuleRegistry& modules,
                 ToolHost& host);

// A project's record as messages name it: "FILE record N", FILE as InputName gives it.
std::string RecordSource(const std::string& name, size_t index);

// How `blocks` and `check` write their reports.
enum class ReportFormat { kText, kJson };

// Takes the envelopes of the project in record order (all of them, or that of `record`), each
// loaded through the module: the visitor gets the loaded envelope with its blocks (to hold them
// against it, LoadComparison), the record's name for messages ("x.tov record 2: "), its place
// among those taken and their count, and answers whether to go on. `name` names the file in
// messages and hints. Records of other types are named in `notes` and left out. Throws
// InputError for a record that is not there or is no envelope, and Failure for an envelope that
// does not load as it is stored (a problem `check` reports); every envelope is inspected before
// the first is loaded.
using EnvelopeVisitor =
    std::function<bool(LoadedEnvelope& loaded, const std::string& where, size_t place, size_t count)>;
void ForEachEnvelope(ProjectFile& project, const std::string& name, std::optional<size_t> record,
                     const ModuleRegistry& modules, std::ostream& notes, const EnvelopeVisitor& visit);

// Throws Failure, with `where` before the first problem that `check` would find in the
// envelope's record (frames out of order, a type code that names no interpolator, ...) and the
// hint to run `check` on `name`, when the record does not load as it is stored.
void RequireStoredSoundly(const ProjectChannelRecord& record, const std::string& where, const std::string& name);

// Throws Failure, with `where` before the first difference and the hint to run `check`, when
// the module loaded the envelope otherwise than its blocks describe.
void RequireLoadedAsStored(LoadedEnvelope& loaded, const std::string& where, const std::string& name);

// The envelopes that ForEachEnvelope takes, as curves, with the channel's name where it is not
// that of a new envelope.
std::vector<Curve> ProjectCurves(ProjectFile& project, const std::string& name, std::optional<size_t> record,
                                 const ModuleRegistry& modules, ToolHost& host, std::ostream& notes);

// Writes the envelopes of the project as curve JSON, in record order and as each is loaded
// through the module: an array of curves, or with `record` the curve of that record alone.
// Fails as ForEachEnvelope does, before anything is written for an envelope that is damaged;
// each key is held against what is stored as it is written (LoadComparison), and a module that
// loads otherwise ends the output where it is found.
// Answers the number of curves written.
size_t ShowProject(ProjectFile& project, const std::string& name, std::optional<size_t> record,
                   const ModuleRegistry& modules, ToolHost& host, std::ostream& out, std::ostream& notes);

// Every record and block with its tag, offset and size; the envelope blocks decoded field by
// field, the others as hex. As text, or as JSON in which non-finite floats are the strings
// "nan", "inf" and "-inf" and every float also has its bits.
void DumpBlocks(const ProjectFile& project, const std::string& name, ReportFormat format, std::ostream& out);

// The damage report: for each envelope, what is wrong with its blocks and what the loader does
// with it, what is unusual, confirmed by loading it into a scratch envelope. Changes nothing.
// The records' blocks are given up as the envelopes are loaded. Answers the number of problems
// found.
size_t CheckProject(ProjectFile& project, const std::string& name, const ModuleRegistry& modules, ReportFormat format,
                    std::ostream& out);

}  // namespace envhost

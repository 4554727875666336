#include "curvelib/interchange/ExportSource.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ToolError.h"
#include "host/ProjectFile.h"

namespace envhost {
namespace {

bool IsProjectFile(const std::string& path) {
    if (path == "-") return false;
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);  // UTF-8, also on Windows
    char head[ProjectFile::kMagicSize] = {};
    in.read(head, sizeof head);
    return in.gcount() == static_cast<std::streamsize>(sizeof head) &&
           std::memcmp(head, ProjectFile::kMagic, sizeof head) == 0;
}

}  // namespace

EnvelopePtr LoadExportSource(const std::string& path, std::optional<size_t> record, const ModuleRegistry& modules,
                             ToolHost& host) {
    Curve curve;
    if (IsProjectFile(path)) {
        ProjectFile project = ReadProject(path);
        std::vector<Curve> curves = ProjectCurves(project, path, record, modules, host, std::cerr);
        if (curves.empty()) throw InputError("'" + path + "' holds no envelope");
        if (curves.size() > 1) {
            throw InputError("'" + path + "' holds " + std::to_string(curves.size()) +
                             " envelopes; choose one with --record N");
        }
        curve = std::move(curves.front());
    } else {
        if (record) throw InputError("--record picks a record of a project file; '" + path + "' is a curve file");
        curve = ReadCurveFile(path);
    }
    EnvelopePtr envelope = modules.CreateEnvelope();
    BuildEnvelope(curve, *envelope, host.Timers());
    return envelope;
}

std::string SourceName(const std::string& path) {
    if (path == "-") return "envelope";
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "envelope" : name;
}

}  // namespace envhost

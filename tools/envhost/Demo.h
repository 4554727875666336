// `demo`: the tool's guided tour. It loads the module, evaluates, plots and saves the bundled
// example curve, loads the project file back into a new envelope, deep-copies it and shows
// that all three agree; then it builds a curve key by key, reads the time from a float
// channel and from a named timer, and edits the curve.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envhost {

struct DemoOptions {
    std::optional<std::string> curvePath;  // default: the example curve built into the tool
    std::string outputFolder = "envhost-demo";
};

// Runs the demo; answers the exit code (1 when the envelopes disagree).
int RunDemo(const DemoOptions& options, const ModuleRegistry& modules, ToolHost& host, std::ostream& out);

// The text of examples/demo-curve.json, built into the tool.
extern const char* const kDemoCurveText;

}  // namespace envhost

// Curve files: the input is curve text, read by the tool's reader. A malformed curve must be
// refused with InputError (anything else escaping is a finding); a curve that reads must have
// ascending frames, each once, and its canonical text must read back to the same text.
#include <cstdint>
#include <sstream>
#include <string>

#include "curvelib/CurveFile.h"
#include "curvelib/ToolError.h"
#include "fuzz/CurveChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream warnings;
    envhost::Curve curve;
    try {
        curve = envhost::ParseCurve(text, "fuzz input", warnings);
    } catch (const envhost::InputError&) {
        return 0;
    }
    fuzz::CheckFramesAscend(curve);
    const std::string canonical = envhost::FormatCurve(curve);
    try {
        const envhost::Curve again = envhost::ParseCurve(canonical, "canonical text", warnings);
        fuzz::Check(envhost::FormatCurve(again) == canonical, "the canonical text does not read back to itself");
    } catch (const envhost::InputError& error) {
        fuzz::Fail("the canonical text of a curve that read is refused", error.what());
    }
    return 0;
}

#include "web/bindings/FitEntry.h"

#include <memory>
#include <vector>

#include "web/bindings/WebHost.h"

namespace web {

namespace {

std::vector<float> FloatsAt(uintptr_t address, int count) {
    const auto* data = reinterpret_cast<const float*>(address);
    return std::vector<float>(data, data + (count > 0 ? count : 0));
}

}  // namespace

WebResult Fitter::Fit(uintptr_t frames, int frameCount, uintptr_t values, int valueCount, double tolerance) {
    report = {};
    return Attempt([&](WebResult& result) {
        const std::vector<float> frameList = FloatsAt(frames, frameCount);
        const std::vector<float> valueList = FloatsAt(values, valueCount);
        WebHost& web = WebHost::Instance();
        // FitCurve checks the keys through the module at every sample and throws for a miss;
        // the report is kept either way, so that a refusal can say what the fit came to.
        const envhost::Curve curve =
            envhost::FitCurve(frameList, valueList, tolerance, web.Modules(), web.Host(), &report);
        result.curve = std::make_unique<WebCurve>(curve);
    });
}

}  // namespace web

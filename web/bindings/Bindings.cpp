// The classes and functions that JavaScript sees, under the names of the library's low level
// ("Core..."); web/package/envelope.mjs wraps them in the public interface.
#include <emscripten/bind.h>

#include "web/bindings/WebCurve.h"
#include "web/bindings/WebHost.h"

namespace {

std::string TakeMessages() { return web::WebHost::Instance().TakeMessages(); }
std::string ModuleName() { return web::WebHost::Instance().ModuleName(); }

}  // namespace

EMSCRIPTEN_BINDINGS(envelope_core) {
    using web::WebCurve;
    emscripten::class_<WebCurve>("CoreCurve")
        .constructor<>()
        .function("keyCount", &WebCurve::KeyCount)
        .function("addKey", &WebCurve::AddKey)
        .function("deleteKey", &WebCurve::DeleteKey)
        .function("frame", &WebCurve::Frame)
        .function("value", &WebCurve::Value)
        .function("type", &WebCurve::Type)
        .function("parameter", &WebCurve::Parameter)
        .function("tangent", &WebCurve::Tangent)
        .function("setFrame", &WebCurve::SetFrame)
        .function("setValue", &WebCurve::SetValue)
        .function("setType", &WebCurve::SetType)
        .function("setParameter", &WebCurve::SetParameter)
        .function("setParameters", &WebCurve::SetParameters)
        .function("insertType", &WebCurve::InsertType)
        .function("setInsertType", &WebCurve::SetInsertType)
        .function("name", &WebCurve::Name)
        .function("setName", &WebCurve::SetName)
        .function("timer", &WebCurve::Timer)
        .function("setTimer", &WebCurve::SetTimer)
        .function("evaluate", &WebCurve::Evaluate)
        .function("evaluateMany", &WebCurve::EvaluateMany);
    emscripten::function("takeMessages", &TakeMessages);
    emscripten::function("moduleName", &ModuleName);
}

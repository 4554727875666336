// The classes and functions that JavaScript sees, the library's low level; envelope.mjs wraps
// them in the public interface. Curves handed out as pointers belong to JavaScript, which
// ends them with delete().
#include <emscripten/bind.h>
#include <malloc.h>

#include "web/bindings/CurveEntries.h"
#include "web/bindings/FitEntry.h"
#include "web/bindings/WebCurve.h"
#include "web/bindings/WebHost.h"

namespace {

using emscripten::allow_raw_pointers;
using web::Fitter;
using web::ProjectReader;
using web::ProjectWriter;
using web::WebCurve;
using web::WebResult;

// Plain functions around the host's single instance, because embind cannot bind a method of an
// object that script does not hold.
std::string TakeMessages() { return web::WebHost::Instance().TakeMessages(); }
std::string ModuleName() { return web::WebHost::Instance().ModuleName(); }
// The bytes of the heap in use, for finding leaks.
double HeapInUse() { return static_cast<double>(mallinfo().uordblks); }

// A view of the result's bytes in the module's memory, valid while the result lives.
emscripten::val BytesOf(const WebResult& result) {
    // This is a view and not a copy: script has to copy the bytes out before it deletes the
    // result. It should also do so before calling into the module again, since a heap that grows
    // detaches the views made earlier.
    return emscripten::val(emscripten::typed_memory_view(result.Bytes().size(), result.Bytes().data()));
}

// The quoted names are what script calls, and the compiler does not check them against
// envelope.mjs, so a name changed here has to be changed there as well.
void BindCurve() {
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
}

void BindEntries() {
    // No constructor is bound, so script cannot make a result with new and gets one only from a
    // bound function. BytesOf is a free function that takes the result as its first argument,
    // which embind presents as a method. The pointer policy on takeCurve is required: embind does
    // not compile a raw pointer return without it.
    emscripten::class_<WebResult>("CoreResult")
        .function("error", &WebResult::Error)
        .function("hint", &WebResult::Hint)
        .function("warnings", &WebResult::Warnings)
        .function("text", &WebResult::Text)
        .function("bytes", &BytesOf)
        .function("takeCurve", &WebResult::TakeCurve, allow_raw_pointers());
    emscripten::class_<ProjectWriter>("CoreProjectWriter")
        .constructor<>()
        .function("add", &ProjectWriter::Add)
        .function("write", &ProjectWriter::Write);
    // Script has to pass both strings when it makes a reader, as no default constructor is bound.
    emscripten::class_<ProjectReader>("CoreProjectReader")
        .constructor<std::string, std::string>()
        .function("error", &ProjectReader::Error)
        .function("hint", &ProjectReader::Hint)
        .function("report", &ProjectReader::Report)
        .function("problems", &ProjectReader::Problems)
        .function("recordCount", &ProjectReader::RecordCount)
        .function("isEnvelope", &ProjectReader::IsEnvelope)
        .function("takeCurve", &ProjectReader::TakeCurve, allow_raw_pointers())
        .function("recordError", &ProjectReader::RecordError);
    emscripten::function("readCurveText", &web::ReadCurveText);
    emscripten::function("writeCurveText", &web::WriteCurveText);
    emscripten::function("exportCurve", &web::ExportCurve);
    emscripten::function("importCsv", &web::ImportCsv);
    emscripten::function("importGltf", &web::ImportGltf);
}

// The fitter, and what a fit came to as a plain object.
void BindFit() {
    // A value object crosses as a copy, so script gets an ordinary object that needs no delete()
    // and does not follow later changes. A field added to the struct stays invisible to script
    // until it is listed here.
    emscripten::value_object<envhost::FitReport>("CoreFitReport")
        .field("samples", &envhost::FitReport::samples)
        .field("keys", &envhost::FitReport::keys)
        .field("constantKeys", &envhost::FitReport::constantKeys)
        .field("linearKeys", &envhost::FitReport::linearKeys)
        .field("hermiteKeys", &envhost::FitReport::hermiteKeys)
        .field("largestError", &envhost::FitReport::largestError)
        .field("worstFrame", &envhost::FitReport::worstFrame);
    // The fitter itself is a bound class, so script holds a handle to it and has to end it with
    // delete(), unlike the report.
    emscripten::class_<Fitter>("CoreFitter")
        .constructor<>()
        .function("fit", &Fitter::Fit)
        .function("report", &Fitter::Report);
}

}  // namespace

// Runs while the module starts up, before script can call anything in it. The order of the calls
// does not matter, because embind looks up the types a function uses after all of them are
// registered.
EMSCRIPTEN_BINDINGS(envelope_core) {
    BindCurve();
    BindEntries();
    BindFit();
    emscripten::function("takeMessages", &TakeMessages);
    emscripten::function("moduleName", &ModuleName);
    emscripten::function("heapInUse", &HeapInUse);
}

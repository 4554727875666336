// The extension module `envelope._envelope`; the package's __init__ loads the envelope module
// from its module folder through _open before anything else.
#include <pybind11/pybind11.h>

#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/Runtime.h"

namespace py = pybind11;

PYBIND11_MODULE(_envelope, module) {
    module.doc() = "The envelope module's curves, driven through the host core.";
    envelope_python::RegisterErrors(module);
    module.def(
        "_open", [](const std::string& folder) { envelope_python::OpenRuntime(folder); }, py::arg("folder"),
        "Loads the envelope module from the folder, as envhost scans its module folder.");
    envelope_python::BindKeys(module);
    envelope_python::CurveClass curve = envelope_python::BindCurve(module);
    envelope_python::BindArrays(curve);
    envelope_python::BindFiles(module, curve);
    envelope_python::BindInterchange(module, curve);
    envelope_python::BindFit(module);
}

#include "python/src/Errors.h"

#include <cstring>

#include "curvelib/ToolError.h"

namespace py = pybind11;

namespace envelope_python {

namespace {

// The text as Python text; a byte that is not UTF-8 becomes U+FFFD rather than a second error.
py::str Text(const char* text) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "replace"));
}

void Raise(const char* message, const char* hint, const char* kind, const char* file = nullptr) {
    const py::object build = py::module_::import("envelope._errors").attr("_from_tool");
    const py::object error =
        build(Text(message), Text(hint), kind, file != nullptr ? py::object(Text(file)) : py::object(py::none()));
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

}  // namespace

void RegisterErrors(py::module_& module) {
    module.attr("Error") = py::module_::import("envelope._errors").attr("Error");
    // pybind11 takes a translator of this signature, the pointer by value.
    py::register_exception_translator([](std::exception_ptr thrown) {  // NOLINT(performance-unnecessary-value-param)
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const FormatFailure& error) {
            Raise(error.what(), error.Hint(), "format", error.File());
        } catch (const envhost::InputError& error) {
            Raise(error.what(), error.Hint(), "input");
        } catch (const envhost::Failure& error) {
            Raise(error.what(), error.Hint(), "failure");
        }
    });
}

}  // namespace envelope_python

#include "python/src/Arguments.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace py = pybind11;

namespace envelope_python {

FloatArray Float32Array(const py::array& array) {
    FloatArray converted = FloatArray::ensure(array);
    // The dtype is a real one, which float32 takes by force: only memory can be wanting.
    if (!converted) {
        PyErr_SetString(PyExc_MemoryError, "not enough memory to convert the array to float32");
        throw py::error_already_set();
    }
    return converted;
}

std::string PathArgument(const py::handle& path) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    std::string bytes = encoded;
    if (bytes.find('\0') != std::string::npos) throw std::invalid_argument("embedded null byte in the path");
    return bytes;
}

void RefuseNul(const std::string& text, const char* what) {
    if (text.find('\0') != std::string::npos) {
        throw std::invalid_argument(std::string(what) + " must not hold a NUL character");
    }
}

float Float32Of(double number) {
    // The least magnitude that rounds to infinity: float32's largest and half its ulp.
    constexpr double kBeyond = 0x1.ffffffp+127;
    if (std::isnan(number)) return std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (std::fabs(number) >= kBeyond) return number < 0.0 ? -kInfinity : kInfinity;
    return static_cast<float>(number);
}

void RequireFinite(float number, const std::string& key, const char* field) {
    if (!std::isfinite(number)) throw std::invalid_argument(key + " has a " + field + " that is not finite");
}

}  // namespace envelope_python

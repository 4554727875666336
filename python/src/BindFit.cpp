// envelope.fit: keys fitted to samples by the curve library's fitter, checked through the
// module itself, as a curve.
#include <cmath>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "curvelib/fit/FitCurve.h"
#include "curvelib/fit/KeyFitter.h"
#include "python/src/Arguments.h"
#include "python/src/Bindings.h"

namespace py = pybind11;

namespace envelope_python {

namespace {

FloatArray SampleColumn(const py::object& argument, const char* what) {
    const py::array array = py::array::ensure(argument);
    const char kind = array ? array.dtype().kind() : '\0';
    if (kind != 'f' && kind != 'i' && kind != 'u')
        throw py::type_error(std::string(what) + " must be an array of numbers");
    FloatArray column = Float32Array(array);
    if (column.ndim() != 1) throw std::invalid_argument(std::string(what) + " must be one-dimensional");
    return column;
}

// The fitter's keys as a curve. The module's envelopes are made on the interpreter's thread
// alone, so the fit keeps the interpreter's lock.
CurvePtr Fit(const py::object& frames, const py::object& values, double tolerance) {
    const FloatArray frameColumn = SampleColumn(frames, "frames");
    const FloatArray valueColumn = SampleColumn(values, "values");
    if (frameColumn.shape(0) != valueColumn.shape(0)) {
        throw std::invalid_argument("frames and values must have one entry per sample each");
    }
    if (!std::isfinite(tolerance) || tolerance < 0.0) {
        throw std::invalid_argument("tolerance must be a finite number, 0 or more");
    }
    const envhost::SampleSpan samples{frameColumn.data(), valueColumn.data(),
                                      static_cast<size_t>(frameColumn.shape(0))};
    if (const std::string problem = envhost::SampleProblem(samples); !problem.empty()) {
        throw std::invalid_argument(problem);
    }
    // FitCurve checks the keys through the module and refuses a fit that misses a sample, as
    // `envhost fit` does.
    const RuntimePtr runtime = CurrentRuntime();
    const std::vector<float> frameList(samples.frames, samples.frames + samples.count);
    const std::vector<float> valueList(samples.values, samples.values + samples.count);
    return CurveHandle::FromCurve(
        envhost::FitCurve(frameList, valueList, tolerance, runtime->Modules(), runtime->Host()));
}

}  // namespace

void BindFit(py::module_& module) {
    module.def("fit", &Fit, py::arg("frames"), py::arg("values"), py::arg("tolerance"),
               "A curve of the fewest constant, linear and Hermite keys the fitter finds that pass within "
               "`tolerance` (absolute) of every sample, as the module evaluates them. Frames strictly "
               "ascending and finite, values finite; both rounded to float32.");
}

}  // namespace envelope_python

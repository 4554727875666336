// Curves and numpy arrays: keys in and out as arrays, and evaluation over arrays of any shape
// in one call, with the interpreter's lock released while the envelope computes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"
#include "python/src/Arguments.h"
#include "python/src/Bindings.h"
#include "python/src/CurveLock.h"

namespace py = pybind11;

namespace envelope_python {

namespace {

// The argument as a C-ordered float32 array; copies only what is not one already. Refuses
// what is not real numbers.
FloatArray FloatsOf(const py::handle& argument, const char* what) {
    // ensure answers an empty handle and clears the Python error when numpy can make no array of
    // the argument, so the refusal raised here is a TypeError of this module's own wording.
    const py::array array = py::array::ensure(argument);
    if (!array) throw py::type_error(std::string(what) + " must be an array of numbers");
    const char kind = array.dtype().kind();
    // The kind is tested before Float32Array, whose forcecast would otherwise turn booleans into 0
    // and 1 and drop the imaginary part of complex numbers. Floats and integers of every width
    // pass, to be rounded to float32.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::type_error(std::string(what) + " must hold real numbers, not dtype " +
                             py::str(array.dtype()).cast<std::string>());
    }
    return Float32Array(array);
}

// One column of FromArrays, where count is the length of frames. FloatsOf runs first, so a wrong
// dtype is reported before a wrong shape. A bare number becomes an array of no dimensions and is
// refused: nothing is broadcast to all keys. The ndim test stands before shape(0), which such an
// array does not have.
FloatArray KeyColumn(const py::handle& argument, const char* what, py::ssize_t count) {
    FloatArray column = FloatsOf(argument, what);
    if (column.ndim() != 1 || column.shape(0) != count) {
        throw std::invalid_argument(std::string(what) + " must be one-dimensional with one entry per frame (" +
                                    std::to_string(count) + ")");
    }
    return column;
}

// The type codes, one per key, from names or from integers. Without types each key is Hermite.
// Names go through TypeArgument one by one, while integers are range-checked here so that the
// error can give the entry's index.
std::vector<uint8_t> TypeColumn(const py::object& types, py::ssize_t count) {
    std::vector<uint8_t> codes(static_cast<size_t>(count), envhost::kHermite);
    if (types.is_none()) return codes;
    const py::array array = py::array::ensure(types);
    if (!array || array.ndim() != 1 || array.shape(0) != count) {
        throw std::invalid_argument("types must be one-dimensional with one entry per frame (" + std::to_string(count) +
                                    ")");
    }
    const char kind = array.dtype().kind();
    if (kind == 'U' || kind == 'O' || kind == 'S') {
        // tolist turns the entries into plain Python objects, which TypeArgument can tell apart.
        // An object array may therefore mix names and codes, as in 'linear' beside 2.
        const py::list names = array.attr("tolist")();
        for (py::ssize_t i = 0; i < count; ++i)
            codes[static_cast<size_t>(i)] = TypeArgument(names[static_cast<size_t>(i)]);
        return codes;
    }
    if (kind != 'i' && kind != 'u') throw py::type_error("types must be type names or uint8 codes");
    // The codes are widened before they are checked, because a direct conversion to uint8 would
    // wrap: 256 would arrive as 0 and pass for a constant key. A uint64 too large for long long
    // wraps to a negative number, which the range check below refuses as well.
    const auto wide = py::array_t<long long, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!wide) throw std::bad_alloc();  // an integer dtype converts by force: only memory is wanting
    for (py::ssize_t i = 0; i < count; ++i) {
        const long long code = wide.at(i);
        if (code < 0 || code > 2) {
            throw std::invalid_argument("types[" + std::to_string(i) + "] is " + std::to_string(code) +
                                        ", which names no interpolator: use 0, 1 or 2");
        }
        codes[static_cast<size_t>(i)] = static_cast<uint8_t>(code);
    }
    return codes;
}

// The keys in frame order; refuses a frame or value that is not finite, a repeated frame, and
// TCB components on a key that is not Hermite.
void CheckKeys(std::vector<envhost::CurveKey>& keys) {
    // These checks come before the sort for two reasons: a NaN frame would break the ordering that
    // sorting relies on, and i is still the caller's own index, which the messages name.
    for (size_t i = 0; i < keys.size(); ++i) {
        const envhost::CurveKey& key = keys[i];
        const std::string name = "key " + std::to_string(i);
        RequireFinite(key.frame, name, "frame");
        RequireFinite(key.value, name, "value");
        RequireFinite(key.tension, name, "tension");
        RequireFinite(key.bias, name, "bias");
        RequireFinite(key.continuity, name, "continuity");
        if (key.type != envhost::kHermite && (key.tension != 0.0f || key.bias != 0.0f || key.continuity != 0.0f)) {
            throw std::invalid_argument("key " + std::to_string(i) + " is " + envhost::TypeName(key.type) +
                                        ": only Hermite keys have tension, bias and continuity");
        }
    }
    const auto byFrame = [](const envhost::CurveKey& a, const envhost::CurveKey& b) { return a.frame < b.frame; };
    std::vector<size_t> order;  // the keys' indices in frame order, when they come in another
    if (!std::is_sorted(keys.begin(), keys.end(), byFrame)) {
        order.resize(keys.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // The indices are sorted rather than the keys, so that a repeated frame can be reported by
        // the caller's positions. Stability keeps equal frames in the order given, so the later
        // key is the one said to repeat the earlier.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return byFrame(keys[a], keys[b]); });
        std::vector<envhost::CurveKey> sorted;
        sorted.reserve(keys.size());
        for (size_t index : order) sorted.push_back(keys[index]);
        keys.swap(sorted);
    }
    // After sorting, equal frames are neighbours, so one pass finds them. Frames 5, 1, 5 give the
    // order 1, 0, 2, and at i = 2 key 2 is reported as repeating key 0. The comparison is of
    // float32 values: 16777216 and 16777217 differ as doubles but round to the same frame and are
    // refused.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].frame == keys[i - 1].frame) {
            const size_t second = order.empty() ? i : order[i], first = order.empty() ? i - 1 : order[i - 1];
            throw std::invalid_argument("key " + std::to_string(second) + " repeats the frame " +
                                        envhost::FormatFloat(keys[i].frame) + " of key " + std::to_string(first) +
                                        ": two keys cannot share a frame");
        }
    }
}

// Builds a curve from columns in three stages: each argument becomes a float32 or code column of
// the same length, the columns are gathered into keys, and CheckKeys validates and sorts them
// before the envelope is made. A refusal at any of these checks leaves no curve behind.
CurvePtr FromArrays(const py::object& frames, const py::object& values, const py::object& types,
                    const py::object& tension, const py::object& bias, const py::object& continuity) {
    const FloatArray frameColumn = FloatsOf(frames, "frames");
    if (frameColumn.ndim() != 1) throw std::invalid_argument("frames must be one-dimensional");
    const py::ssize_t count = frameColumn.shape(0);
    if (count > std::numeric_limits<int>::max()) throw std::invalid_argument("an envelope holds at most 2^31 - 1 keys");
    const FloatArray valueColumn = KeyColumn(values, "values", count);
    const std::vector<uint8_t> codes = TypeColumn(types, count);
    const py::object zeros = py::module_::import("numpy").attr("zeros")(count, "float32");
    const FloatArray tcb[3] = {KeyColumn(tension.is_none() ? zeros : tension, "tension", count),
                               KeyColumn(bias.is_none() ? zeros : bias, "bias", count),
                               KeyColumn(continuity.is_none() ? zeros : continuity, "continuity", count)};
    envhost::Curve curve;
    curve.keys.resize(static_cast<size_t>(count));
    for (py::ssize_t i = 0; i < count; ++i) {
        envhost::CurveKey& key = curve.keys[static_cast<size_t>(i)];
        // The values are positional: frame, value, type, tension, bias, continuity. The order of
        // tcb above must agree with the last three.
        key = {frameColumn.at(i), valueColumn.at(i), codes[static_cast<size_t>(i)],
               tcb[0].at(i),      tcb[1].at(i),      tcb[2].at(i)};
    }
    CheckKeys(curve.keys);
    // The keys are plain C++ data by now, so making the envelope needs no interpreter lock. The
    // guard is declared after the arrays and so destroyed before them: the lock is held again when
    // their reference counts drop.
    py::gil_scoped_release release;
    return CurveHandle::FromKeys(curve.keys);
}

// Copies the whole curve under its lock and fills the arrays afterwards, so they show one state of
// the curve and later edits do not reach them. The dict's names are from_arrays' parameter names,
// so from_arrays(**arrays) takes it back; name, insert type and timer are not in it.
py::dict ToArrays(CurveHandle& curve) {
    envhost::Curve read;
    {
        CurveLock lock(curve);
        read = curve.ToCurve();
    }
    const auto count = static_cast<py::ssize_t>(read.keys.size());
    py::array_t<float> frames(count), values(count), tension(count), bias(count), continuity(count);
    py::array_t<uint8_t> types(count);
    for (py::ssize_t i = 0; i < count; ++i) {
        const envhost::CurveKey& key = read.keys[static_cast<size_t>(i)];
        frames.mutable_at(i) = key.frame;
        values.mutable_at(i) = key.value;
        types.mutable_at(i) = key.type;
        tension.mutable_at(i) = key.tension;
        bias.mutable_at(i) = key.bias;
        continuity.mutable_at(i) = key.continuity;
    }
    py::dict arrays;
    arrays["frames"] = frames;
    arrays["values"] = values;
    arrays["types"] = types;
    arrays["tension"] = tension;
    arrays["bias"] = bias;
    arrays["continuity"] = continuity;
    return arrays;
}

// Evaluates in one flat pass. Both arrays are C-ordered and of the same shape, so the i-th float
// of one belongs to the i-th of the other whatever the number of dimensions. An array without
// dimensions gives one back.
py::array_t<float> EvaluateArray(CurveHandle& curve, const FloatArray& times) {
    py::array_t<float> values(std::vector<py::ssize_t>(times.shape(), times.shape() + times.ndim()));
    const float* in = times.data();
    float* out = values.mutable_data();
    const auto count = static_cast<size_t>(times.size());
    {
        // The interpreter lock is let go before the mutex is waited for, and taken back only after
        // the mutex is released, since the guards end in reverse order. Swapping the two lines
        // could deadlock with a thread that holds one and wants the other. Only the raw pointers
        // taken above are used in here.
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(curve.Mutex());
        curve.Evaluate(in, out, count);
    }
    return values;
}

// Python's bool is a subclass of int and would pass as the time 0 or 1; numpy's bool_ is a
// separate type and needs its own test.
bool IsBool(const py::handle& value) {
    return PyBool_Check(value.ptr()) || py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

// A number is one time, as float() reads it (OverflowError, TypeError and the errors of
// __float__ as float() raises them); anything else is an array of times. Booleans are no times.
py::object Call(CurveHandle& curve, const py::object& time) {
    if (IsBool(time)) throw py::type_error("times must be real numbers, not booleans");
    // Objects such as Decimal or Fraction count as numbers through __float__. Arrays have that
    // method too, so they are excluded by type and keep their shape, even with a single element.
    const bool scalar = PyFloat_Check(time.ptr()) || PyLong_Check(time.ptr()) ||
                        (PyObject_HasAttrString(time.ptr(), "__float__") && !py::isinstance<py::array>(time) &&
                         !py::isinstance<py::sequence>(time));
    if (!scalar) return EvaluateArray(curve, FloatsOf(time, "times"));
    const double number = PyFloat_AsDouble(time.ptr());
    // -1.0 is both a valid time and the error return, so only a pending Python error tells them
    // apart.
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    const float t = Float32Of(number);
    CurveLock lock(curve);
    return py::float_(curve.ValueAt(t));
}

py::tuple Sample(CurveHandle& curve, std::optional<double> start, std::optional<double> stop, double step) {
    {
        // The lock covers only the reading of the defaults, and its block ends before
        // EvaluateArray takes the curve's mutex itself. Keys are in frame order, so indices 0 and
        // count - 1 hold the least and greatest frames. With both limits given, a curve without
        // keys is accepted.
        CurveLock lock(curve);
        const int count = curve.KeyCount();
        if ((!start || !stop) && count == 0) throw std::invalid_argument("a curve without keys needs start and stop");
        if (!start) start = curve.Envelope().GetKeyFrame(0);
        if (!stop) stop = curve.Envelope().GetKeyFrame(count - 1);
    }
    if (!std::isfinite(*start) || !std::isfinite(*stop)) throw std::invalid_argument("start and stop must be finite");
    // The negated comparison refuses NaN along with zero and negatives; infinity is greater than
    // zero and needs the second test.
    if (!(step > 0.0) || !std::isfinite(step)) throw std::invalid_argument("step must be a positive number");
    if (*stop < *start) throw std::invalid_argument("stop must not be below start");
    std::vector<float> steps;
    try {
        steps = envhost::SampleTimes(*start, *stop, step);
    } catch (const envhost::InputError& tooMany) {
        throw std::invalid_argument(tooMany.what());
    }
    py::array_t<float> times(static_cast<py::ssize_t>(steps.size()));
    std::copy(steps.begin(), steps.end(), times.mutable_data());
    // The curve is evaluated at the float32 times that are returned, not at the doubles they were
    // made from, so calling the curve on the returned times asks for the same points.
    return py::make_tuple(times, EvaluateArray(curve, times));
}

}  // namespace

// The None defaults matter: FromArrays and TypeColumn test for them to fill in a missing column,
// and Sample to take a limit from the keys.
void BindArrays(CurveClass& curve) {
    curve
        .def_static("from_arrays", &FromArrays, py::arg("frames"), py::arg("values"), py::arg("types") = py::none(),
                    py::arg("tension") = py::none(), py::arg("bias") = py::none(), py::arg("continuity") = py::none(),
                    "A curve from one-dimensional arrays of one entry per key: frames and values (rounded to "
                    "float32), types (names or uint8 codes 0 constant, 1 linear, 2 hermite; default hermite) and "
                    "the TCB components of Hermite keys (default 0). Keys may come in any order; two keys cannot "
                    "share a frame.")
        .def("to_arrays", &ToArrays,
             "The keys as a dict of numpy arrays: 'frames', 'values', 'tension', 'bias', 'continuity' "
             "(float32) and 'types' (uint8 codes).")
        .def("__call__", &Call, py::arg("t"),
             "The curve at a time (a float), or at each of an array of times of any shape and real dtype (a "
             "float32 array of that shape), as envhost eval answers it.")
        .def("sample", &Sample, py::arg("start") = py::none(), py::arg("stop") = py::none(), py::arg("step") = 1.0,
             "(times, values): the times from start to stop (default: the first and last key's frames) in steps "
             "of step, as envhost sample makes them, and the curve at each.");
}

}  // namespace envelope_python

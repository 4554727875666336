/*
 * Gives Python the Curve class: its constructor, key editing, properties, text form, comparison
 * and copying. BindCurve creates the class, passes it through the three binding helpers and
 * returns it, so that further methods can be added to the same class. The bound functions are
 * thin: they turn Python arguments into C++ values and call the CurveHandle while a CurveLock is
 * held. Copies and comparisons work on the plain curve that ToCurve reads out, not on the envelope
 * itself.
 */
#include <optional>
#include <string>

#include <pybind11/stl.h>

#include "curvelib/CurveFile.h"
#include "curvelib/FloatText.h"
#include "python/src/Arguments.h"
#include "python/src/Bindings.h"
#include "python/src/CurveLock.h"

namespace py = pybind11;

namespace envelope_python {

// A type given by name is looked up by TypeCodeOf, and an integer is accepted from 0 to 2.
// Booleans are excluded by hand because Python's bool is a subclass of int: True would otherwise
// mean code 1, linear.
uint8_t TypeArgument(const py::handle& type) {
    if (py::isinstance<py::str>(type)) return TypeCodeOf(type.cast<std::string>());
    if (py::isinstance<py::int_>(type) && !py::isinstance<py::bool_>(type)) {
        const long code = type.cast<long>();
        if (code >= 0 && code < 3) return static_cast<uint8_t>(code);
        throw std::invalid_argument("type code " + std::to_string(code) + " names no interpolator: use 0, 1 or 2");
    }
    throw py::type_error("a key type is 'constant', 'linear' or 'hermite' (or its code 0, 1 or 2)");
}

namespace {

// Takes no lock itself, so the caller must hold the curve's, as __repr__ does. A curve with
// neither name nor keys reads <envelope.Curve: 0 keys>.
std::string CurveText(CurveHandle& curve) {
    const int count = curve.KeyCount();
    std::string text = "<envelope.Curve";
    if (const auto name = curve.Name()) text += " '" + *name + "'";
    text += ": " + std::to_string(count) + (count == 1 ? " key" : " keys");
    // Without keys there is no first frame, and count - 1 would be the index -1.
    if (count > 0) {
        text += ", frames " + envhost::FormatFloat(curve.Envelope().GetKeyFrame(0)) + " to " +
                envhost::FormatFloat(curve.Envelope().GetKeyFrame(count - 1));
    }
    return text + ">";
}

// An argument left as None is not set at all, so the envelope keeps what it was created with. No
// lock is needed, since no other thread can reach the handle before it is returned.
CurvePtr NewCurve(const std::optional<std::string>& name, const py::object& insertType,
                  const std::optional<std::string>& timer) {
    auto curve = std::make_shared<CurveHandle>(CurrentRuntime());
    if (name) curve->SetName(name);
    if (!insertType.is_none()) curve->SetInsertType(TypeArgument(insertType));
    if (timer) curve->SetTimer(*timer);
    return curve;
}

CurvePtr CopyOf(CurveHandle& curve) {
    CurveLock lock(curve);
    return CurveHandle::FromCurve(curve.ToCurve());
}

// The curve file text, the canonical form: two curves are equal when it is.
std::string Canonical(CurveHandle& curve) {
    CurveLock lock(curve);
    return envhost::FormatCurve(curve.ToCurve());
}

void BindEditing(CurveClass& curve) {
    curve
        .def(
            "add_key",
            [](const CurvePtr& c, double frame, std::optional<double> value, const py::object& type) {
                // The type is resolved before the curve is locked or touched, so a bad one raises
                // with no key added. None stays an empty optional, which leaves the choice to the
                // insert type.
                const std::optional<uint8_t> code =
                    type.is_none() ? std::nullopt : std::optional<uint8_t>(TypeArgument(type));
                int index = 0;
                {
                    CurveLock lock(*c);
                    index = c->AddKey(Float32Of(frame), value ? std::optional<float>(Float32Of(*value)) : std::nullopt,
                                      code);
                }
                // The key's view comes from the same sequence that the keys property gives, by way
                // of its __getitem__, after the lock's block has ended.
                return KeysOf(c).attr("__getitem__")(index);
            },
            py::arg("frame"), py::arg("value") = py::none(), py::arg("type") = py::none(),
            "Adds a key at the frame and answers its view; at a frame that has a key, that key is changed. "
            "Without a value the key takes the curve's value there, so the curve passes through it; "
            "without a type it takes the insert type.")
        .def("__len__",
             [](CurveHandle& c) {
                 CurveLock lock(c);
                 return c.KeyCount();
             })
        .def_property_readonly("keys", &KeysOf,
                               "The keys in frame order: a sequence of Key views; del curve.keys[i] deletes one.");
}

void BindProperties(CurveClass& curve) {
    curve
        .def_property(
            "name",
            [](CurveHandle& c) {
                CurveLock lock(c);
                return c.Name();
            },
            [](CurveHandle& c, const std::optional<std::string>& name) {
                CurveLock lock(c);
                c.SetName(name);
            },
            "The channel's name, or None for the name a new envelope has.")
        .def_property(
            "insert_type",
            [](CurveHandle& c) {
                CurveLock lock(c);
                return envhost::TypeName(c.InsertType());
            },
            [](CurveHandle& c, const py::object& type) {
                const uint8_t code = TypeArgument(type);
                CurveLock lock(c);
                c.SetInsertType(code);
            },
            "The type of keys added without one: 'constant', 'linear' or 'hermite'.")
        .def_property(
            "timer",
            [](CurveHandle& c) {
                CurveLock lock(c);
                return c.Timer();
            },
            [](CurveHandle& c, const std::string& timer) {
                // The setter takes plain text, so None is refused here with a TypeError although
                // the getter may answer it; the name setter, which takes an optional, accepts
                // None.
                CurveLock lock(c);
                c.SetTimer(timer);
            },
            "The name of the host timer the envelope reads its time from, or None.");
}

void BindObjectProtocol(CurveClass& curve) {
    curve
        .def("__repr__",
             [](CurveHandle& c) {
                 CurveLock lock(c);
                 return CurveText(c);
             })
        .def(
            "__eq__",
            [](CurveHandle& c, const py::object& other) -> py::object {
                // NotImplemented lets Python try the other operand and then fall back to identity,
                // so comparing a curve with a number gives False instead of an error. It is a
                // shared object, hence the borrowed reference.
                if (!py::isinstance<CurveHandle>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                CurveHandle& second = other.cast<CurveHandle&>();
                // Each Canonical call locks its own curve and releases it on return, so the two
                // locks are not held together, and a == b in one thread cannot deadlock with b ==
                // a in another.
                return py::bool_(&c == &second || Canonical(c) == Canonical(second));
            },
            py::arg("other"), "Whether the curves have the same keys, name, insert type and timer.")
        .def("copy", &CopyOf, "A new curve with the same keys, name, insert type and timer.")
        .def("__copy__", &CopyOf)
        .def(
            "__deepcopy__", [](CurveHandle& c, const py::object&) { return CopyOf(c); }, py::arg("memo"));
    // Equality follows the contents, which can change, so a hash of them would go stale inside a
    // dict or set. None makes hash() raise TypeError.
    curve.attr("__hash__") = py::none();
}

}  // namespace

CurveClass BindCurve(py::module_& module) {
    CurveClass curve(module, "Curve",
                     "A keyframed curve of constant, linear and Hermite segments: an envelope made by the module,\n"
                     "driven through its interface as a host drives it.\n\n"
                     "Curve(name=None, insert_type=None, timer=None) makes an empty one; Curve.from_json, \n"
                     "Curve.from_arrays, read_curve and read_project make one with keys.");
    // insert_type stays a Python object because it may be a name or a code, which NewCurve leaves
    // to TypeArgument.
    curve.def(py::init(&NewCurve), py::arg("name") = py::none(), py::arg("insert_type") = py::none(),
              py::arg("timer") = py::none());
    BindEditing(curve);
    BindProperties(curve);
    BindObjectProtocol(curve);
    return curve;
}

}  // namespace envelope_python

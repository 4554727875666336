// A key view names a key of a curve: reading and setting its fields goes to the envelope each
// time, so a view sees the curve as it is now. A view follows its key when other keys are
// added or deleted (CurveHandle::Follow), and raises IndexError once its key is deleted.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

#include "curvelib/FloatText.h"
#include "python/src/Arguments.h"
#include "python/src/Bindings.h"
#include "python/src/CurveLock.h"

namespace py = pybind11;

namespace envelope_python {

namespace {

// The view holds the curve by shared pointer, so the curve lives as long as a view of it does.
// index and seen belong together: index was right when the curve's edit count stood at seen. Both
// are mutable because even a read through a const view moves them forward.
struct KeyView {
    CurvePtr curve;
    mutable int index;
    mutable uint64_t seen;  // the curve's key edits when index was last followed

    // Made with the curve locked, as ViewAt and ViewsOf do, so that no edit falls between finding
    // the index and reading the edit count. seen reads the member curve, which is declared first
    // and so already holds the pointer moved out of the parameter.
    KeyView(CurvePtr of, int at) : curve(std::move(of)), index(at), seen(curve->KeyEdits()) {}

    // The key's index now; called with the curve locked.
    int Current() const {
        const std::optional<int> now = curve->Follow(index, seen);
        if (!now) {
            throw py::index_error(
                "the key of this view was deleted, or the curve's keys changed too often since to follow it: "
                "take the key anew from curve.keys");
        }
        // Stored together, so the next call replays only the edits made after this one. When the
        // key cannot be followed neither is changed, and the view goes on raising IndexError.
        index = *now;
        seen = curve->KeyEdits();
        return index;
    }

    // Following the key and reading it happen under one lock, or an edit between them could make
    // the index name another key. The key is returned as a copy, which stays usable after the lock
    // is released.
    envhost::CurveKey Read() const {
        CurveLock lock(*curve);
        return curve->Key(Current());
    }
};

// Holds no keys of its own: length, items and text are asked of the curve at each call, so a list
// kept in Python shows later edits.
struct KeyList {
    CurvePtr curve;
};

std::string KeyText(const envhost::CurveKey& key) {
    std::string text = "Key(frame=" + envhost::FormatFloat(key.frame) + ", value=" + envhost::FormatFloat(key.value) +
                       ", type='" + envhost::TypeName(key.type) + "'";
    // The TCB components are shown for Hermite keys alone, as SetParameter refuses them on other
    // types.
    if (key.type == envhost::kHermite) {
        text += ", tension=" + envhost::FormatFloat(key.tension) + ", bias=" + envhost::FormatFloat(key.bias) +
                ", continuity=" + envhost::FormatFloat(key.continuity);
    }
    return text + ")";
}

// Resolve lets -1 stand for the last key. Its std::out_of_range reaches Python as IndexError,
// which also ends a for loop over the keys, since the class defines no __iter__ and Python then
// counts indexes up from 0.
KeyView ViewAt(const KeyList& keys, int index) {
    CurveLock lock(*keys.curve);
    return KeyView(keys.curve, keys.curve->Resolve(index));
}

py::list ViewsOf(const KeyList& keys, const py::slice& slice) {
    CurveLock lock(*keys.curve);
    size_t start = 0, stop = 0, step = 0, length = 0;
    if (!slice.compute(static_cast<size_t>(keys.curve->KeyCount()), &start, &stop, &step, &length)) {
        throw py::error_already_set();
    }
    py::list views;
    // A negative step arrives as a wrapped size_t, and the unsigned sum wraps back to the right
    // index. With 5 keys, [::-2] gives start 4 and length 3, and so the indexes 4, 2 and 0.
    for (size_t i = 0; i < length; ++i) views.append(KeyView(keys.curve, static_cast<int>(start + i * step)));
    return views;
}

// Runs a field's setter on the key's present index with the curve locked throughout. The setter
// must not lock the curve again, because its mutex is not recursive.
template <typename Setter>
void Set(const KeyView& key, Setter set) {
    CurveLock lock(*key.curve);
    set(*key.curve, key.Current());
}

void BindKeyFields(py::class_<KeyView>& key) {
    key.def_property(
           "frame", [](const KeyView& k) { return k.Read().frame; },
           [](const KeyView& k, double frame) {
               Set(k, [&](CurveHandle& c, int i) { c.SetFrame(i, Float32Of(frame)); });
           },
           "The key's frame; a new frame must lie between the neighbours' frames.")
        .def_property(
            "value", [](const KeyView& k) { return k.Read().value; },
            [](const KeyView& k, double value) {
                Set(k, [&](CurveHandle& c, int i) { c.SetValue(i, Float32Of(value)); });
            },
            "The key's value.")
        .def_property(
            "type", [](const KeyView& k) { return envhost::TypeName(k.Read().type); },
            [](const KeyView& k, const py::object& type) {
                // The Python argument is turned into a code before the curve is locked, so the
                // lock covers the edit alone.
                const uint8_t code = TypeArgument(type);
                Set(k, [&](CurveHandle& c, int i) { c.SetType(i, code); });
            },
            "'constant', 'linear' or 'hermite': how the segment from this key to the next is interpolated.");
    // The order is that of SetParameter's component numbers: 0 tension, 1 bias, 2 continuity. The
    // lambdas below capture the component by value because they outlive the loop.
    const char* names[] = {"tension", "bias", "continuity"};
    for (uint8_t component = 0; component < 3; ++component) {
        key.def_property(
            names[component],
            [component](const KeyView& k) {
                const envhost::CurveKey read = k.Read();
                return component == 0 ? read.tension : component == 1 ? read.bias : read.continuity;
            },
            [component](const KeyView& k, double value) {
                Set(k, [&](CurveHandle& c, int i) { c.SetParameter(i, component, Float32Of(value)); });
            },
            "A TCB component of a Hermite key (0.0 for other keys; setting it on them raises ValueError).");
    }
}

}  // namespace

void BindKeys(py::module_& module) {
    py::class_<KeyView> key(
        module, "Key",
        "A view of one key of a curve: its fields read and write the curve. It follows its key when "
        "other keys are added or deleted, and raises IndexError once its key is deleted.");
    BindKeyFields(key);
    key.def_property_readonly(
           "index",
           [](const KeyView& k) {
               CurveLock lock(*k.curve);
               return k.Current();
           },
           "The key's index in its curve now.")
        .def("__repr__", [](const KeyView& k) { return KeyText(k.Read()); })
        .def(
            "__eq__",
            [](const KeyView& k, const py::object& other) -> py::object {
                // NotImplemented lets Python try the other operand's comparison. It is a borrowed
                // object here, so the return value takes a reference of its own.
                if (!py::isinstance<KeyView>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                const KeyView& second = other.cast<const KeyView&>();
                // Views of different curves are unequal without a lock. Past this point both share
                // one curve, so a single lock serves the two Current calls, either of which raises
                // IndexError if its key was deleted.
                if (k.curve != second.curve) return py::bool_(false);
                CurveLock lock(*k.curve);
                return py::bool_(k.Current() == second.Current());
            },
            py::arg("other"), "Whether the views name the same key of the same curve.")
        .def("__hash__", [](const KeyView& k) { return std::hash<const CurveHandle*>()(k.curve.get()); });

    py::class_<KeyList>(module, "Keys", "The keys of a curve in frame order, as a sequence of Key views.")
        .def("__len__",
             [](const KeyList& keys) {
                 CurveLock lock(*keys.curve);
                 return keys.curve->KeyCount();
             })
        .def("__getitem__", &ViewAt, py::arg("index"))
        .def("__getitem__", &ViewsOf, py::arg("slice"))
        .def(
            "__delitem__",
            [](const KeyList& keys, int index) {
                CurveLock lock(*keys.curve);
                // Takes one index, negative ones included. DeleteKey records the edit, by which
                // views of this key start to raise and views of later keys move down by one.
                keys.curve->DeleteKey(index);
            },
            py::arg("index"))
        .def("__repr__", [](const KeyList& keys) {
            CurveLock lock(*keys.curve);
            // A long curve shows its first keys and how many there are.
            constexpr int kShown = 8;
            const int count = keys.curve->KeyCount();
            std::string text = "[";
            // Reads the keys from the curve directly under the one lock held here; KeyView::Read
            // would try to lock the same mutex again. With 10 keys the text has the first 8 and
            // then ", ... (10 keys)".
            for (int i = 0; i < count && i < kShown; ++i) text += (i ? ", " : "") + KeyText(keys.curve->Key(i));
            if (count > kShown) text += ", ... (" + std::to_string(count) + " keys)";
            return text + "]";
        });
}

py::object KeysOf(const CurvePtr& curve) { return py::cast(KeyList{curve}); }

}  // namespace envelope_python

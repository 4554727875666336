// The parts of the extension module, each adding its classes, methods and functions.
#pragma once

#include <pybind11/pybind11.h>

#include "python/src/CurveHandle.h"

namespace envelope_python {

using CurveClass = pybind11::class_<CurveHandle, CurvePtr>;

// Key and Keys, the views of a curve's keys.
void BindKeys(pybind11::module_& module);
// Curve: making one, its keys, its properties, evaluation, repr, equality, copies, pickling.
CurveClass BindCurve(pybind11::module_& module);
// Curve.from_arrays, Curve.to_arrays, calling a curve and Curve.sample.
void BindArrays(CurveClass& curve);
// Curve files and project files: from_json, to_json, read_curve, write_curve, read_project,
// write_project, check.
void BindFiles(pybind11::module_& module, CurveClass& curve);

// Curve.export and envelope.import_file.
void BindInterchange(pybind11::module_& module, CurveClass& curve);
// envelope.fit, keys fitted to samples.
void BindFit(pybind11::module_& module);
// The Keys view of the curve.
pybind11::object KeysOf(const CurvePtr& curve);
// A type code from a name ('constant', 'linear', 'hermite') or from a code 0 to 2.
uint8_t TypeArgument(const pybind11::handle& type);

}  // namespace envelope_python

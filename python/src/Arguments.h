// Python arguments as the C++ side takes them, refused the way Python refuses them: arrays as
// float32, paths as the file system's bytes, text without NUL, numbers as float32.
#pragma once

#include <string>

#include <pybind11/numpy.h>

namespace envelope_python {

using FloatArray = pybind11::array_t<float, pybind11::array::c_style | pybind11::array::forcecast>;

// The array of real numbers as a C-ordered float32 array, copied only where it is not one;
// MemoryError where the copy cannot be made.
FloatArray Float32Array(const pybind11::array& array);

// A str, bytes or os.PathLike path as the bytes the file system takes (os.fsencode, so that a
// byte path decoded with surrogateescape comes back whole); ValueError for a NUL in it, as
// open() raises.
std::string PathArgument(const pybind11::handle& path);

// ValueError where the text holds a NUL, which would end it early for the module.
void RefuseNul(const std::string& text, const char* what);

// The number rounded to float32; a number beyond float32's range becomes infinity, where a
// cast would be undefined.
float Float32Of(double number);

// The rule for every number of a key: it must be finite. `key` names the key ("key 3").
void RequireFinite(float number, const std::string& key, const char* field);

}  // namespace envelope_python

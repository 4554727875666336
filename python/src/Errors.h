// envhost's errors as the package's exceptions (envelope/_errors.py): bad input with a file,
// line and column becomes envelope.FormatError, the other failures envelope.Error, with the
// tool's message and hint. The standard library's argument errors become ValueError and
// IndexError, as pybind11 translates them.
#pragma once

#include <pybind11/pybind11.h>

#include "curvelib/ToolError.h"

namespace envelope_python {

// Bad input that is a fault of the file's bytes or text, where envhost's readers give no line
// and column (a damaged project file): envelope.FormatError all the same, naming the file.
class FormatFailure : public envhost::InputError {
public:
    FormatFailure(const std::string& message, const std::string& fix, const std::string& fileName)
        : envhost::InputError(message, fix), file(fileName) {}
    const char* File() const noexcept { return file.what(); }

private:
    std::runtime_error file;  // held as the message is, so that copying the error cannot throw
};

void RegisterErrors(pybind11::module_& module);

}  // namespace envelope_python

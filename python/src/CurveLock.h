// Holds a curve's mutex for one operation. Evaluations run with the interpreter's lock
// released, so another thread may find the curve busy: it then waits with the interpreter's
// lock released too, so that the evaluating thread can take it back when done.
#pragma once

#include <mutex>

#include <pybind11/pybind11.h>

#include "python/src/CurveHandle.h"

namespace envelope_python {

class CurveLock {
public:
    // Called with the interpreter's lock held.
    explicit CurveLock(CurveHandle& curve) : lock(curve.Mutex(), std::try_to_lock) {
        if (!lock.owns_lock()) {
            pybind11::gil_scoped_release release;
            lock.lock();
        }
    }

private:
    std::unique_lock<std::mutex> lock;
};

}  // namespace envelope_python

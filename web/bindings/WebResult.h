// What an entry of the library answers JavaScript: an error with its hint (envhost's message
// and hint, word for word), or a curve, bytes or text, and the warnings said on the way.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "web/bindings/WebCurve.h"

namespace web {

class WebResult {
public:
    const std::string& Error() const { return error; }
    const std::string& Hint() const { return hint; }
    const std::string& Warnings() const { return warnings; }
    const std::string& Text() const { return text; }
    // The bytes, valid while the result lives.
    const std::vector<uint8_t>& Bytes() const { return bytes; }
    // The curve, now owned by the caller; null when there is none (or it was taken).
    WebCurve* TakeCurve() { return curve.release(); }

    std::string error, hint, warnings, text;
    std::vector<uint8_t> bytes;
    std::unique_ptr<WebCurve> curve;
};

// Runs `work` on the result; an exception it throws becomes the result's error and hint.
template <class Work>
WebResult Attempt(Work&& work);

// The message and hint of the exception in flight.
void Describe(std::exception_ptr thrown, std::string& error, std::string& hint);

template <class Work>
WebResult Attempt(Work&& work) {
    WebResult result;
    try {
        work(result);
    } catch (...) {
        result.curve.reset();
        Describe(std::current_exception(), result.error, result.hint);
    }
    return result;
}

}  // namespace web

#include "host/TickCount.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#endif

namespace {

TovTickSource tickSource = nullptr;

uint32_t SystemTickCount() {
#if defined(_WIN32)
    return static_cast<uint32_t>(GetTickCount());
#else
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));  // wraps like the platform's counter
#endif
}

}  // namespace

uint32_t TovGetTickCount() { return tickSource != nullptr ? tickSource() : SystemTickCount(); }

void TovSetTickSource(TovTickSource source) { tickSource = source; }

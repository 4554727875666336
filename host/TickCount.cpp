#include "host/TickCount.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

TovTickSource tickSource = nullptr;

uint32_t SystemTickCount() {
#if defined(_WIN32)
    return static_cast<uint32_t>(GetTickCount());
#else
    // The coarse clock is read without a system call and is still finer than the platform's
    // tick counter; edits stamp often, so the fine clock would cost them noticeably.
    std::timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps like the platform's counter
#endif
}

}  // namespace

uint32_t TovGetTickCount() { return tickSource != nullptr ? tickSource() : SystemTickCount(); }

void TovSetTickSource(TovTickSource source) { tickSource = source; }

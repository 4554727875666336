// The platform's millisecond tick counter: time since system start, 32 bits, wrapping.
#pragma once

#include <cstdint>

#include "host/Export.h"

using TovTickSource = uint32_t (*)();

// The current tick count: the redirected source when one is set, otherwise the system's.
TOV_CORE_API uint32_t TovGetTickCount();

// Redirects the tick counter (tests use a fake clock); null restores the system's.
TOV_CORE_API void TovSetTickSource(TovTickSource source);

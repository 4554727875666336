/*
 * The source is one process-wide pointer, looked up on each call, so a redirection takes effect at
 * once.
 */
#include "host/TickCount.h"

#include "os/Process.h"

namespace {

TovTickSource tickSource = nullptr;

}  // namespace

uint32_t TovGetTickCount() { return tickSource != nullptr ? tickSource() : os::TickCount(); }

void TovSetTickSource(TovTickSource source) { tickSource = source; }

// The recorded temporary files and the signal handler that removes them. The handler reads
// only fixed arrays and calls only async-signal-safe functions (unlink, sigaction, raise).
#include "host/TemporaryFileRegistry.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/AtomicFile.h"
#include "os/Process.h"

namespace temporary_files {
namespace {

constexpr int kSlots = 16;
constexpr size_t kPathSize = 4096;

struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[kPathSize] = {};
};
Slot slots[kSlots];

// Removes the files, then lets the signal take its course as before.
extern "C" void OnSignal(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : slots) {
        if (slot.used != 0) os::RemoveFileFromSignalHandler(slot.path);
    }
    os::RaiseWithPreviousAction(signal);
    errno = savedErrno;
}

}  // namespace

int Register(const std::string& path) {
    if (path.size() >= kPathSize || path.find('\0') != std::string::npos) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used != 0) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        // The path is complete before the handler may read it.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void Unregister(int slot) {
    if (slot >= 0 && slot < kSlots) slots[slot].used = 0;
}

}  // namespace temporary_files

void RemoveTemporaryFilesOnSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    os::HandleTerminationSignals(temporary_files::OnSignal);
}

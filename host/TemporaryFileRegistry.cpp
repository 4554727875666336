// The recorded temporary files and the signal handler that removes them. The handler reads
// only fixed arrays and calls only async-signal-safe functions (unlink, sigaction, raise).
#include "host/TemporaryFileRegistry.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/AtomicFile.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace temporary_files {
namespace {

constexpr int kSlots = 16;
constexpr size_t kPathSize = 4096;

struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[kPathSize] = {};
};
Slot slots[kSlots];

void RemoveRecorded() {
    for (Slot& slot : slots) {
        if (slot.used != 0) {
#if defined(_WIN32)
            ::_unlink(slot.path);
#else
            ::unlink(slot.path);
#endif
        }
    }
}

#if defined(_WIN32)
constexpr int kSignals[] = {SIGINT, SIGTERM};
using Handler = void (*)(int);
Handler previous[sizeof kSignals / sizeof kSignals[0]];

extern "C" void OnSignal(int signal) {
    RemoveRecorded();
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] == signal) std::signal(signal, previous[i]);
    }
    std::raise(signal);
}
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

// Removes the files, puts the previous action back and raises the signal again: it is blocked
// while the handler runs and takes its course as soon as the handler returns.
extern "C" void OnSignal(int signal) {
    const int savedErrno = errno;
    RemoveRecorded();
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] == signal) ::sigaction(signal, &previous[i], nullptr);
    }
    ::raise(signal);
    errno = savedErrno;
}
#endif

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

#if defined(_WIN32)
SignalBlock::SignalBlock() = default;
SignalBlock::~SignalBlock() = default;
#else
SignalBlock::SignalBlock() {
    const sigset_t handled = HandledSignals();
    ::pthread_sigmask(SIG_BLOCK, &handled, &saved);
}
SignalBlock::~SignalBlock() { ::pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
#endif

}  // namespace temporary_files

void RemoveTemporaryFilesOnSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (size_t i = 0; i < sizeof temporary_files::kSignals / sizeof temporary_files::kSignals[0]; ++i) {
        const int signal = temporary_files::kSignals[i];
#if defined(_WIN32)
        temporary_files::Handler& before = temporary_files::previous[i];
        before = std::signal(signal, temporary_files::OnSignal);
        if (before == SIG_IGN) std::signal(signal, SIG_IGN);
        if (before == SIG_ERR) before = SIG_DFL;
#else
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
        temporary_files::previous[i] = current;
        struct sigaction ours {};
        ours.sa_handler = temporary_files::OnSignal;
        ours.sa_mask = temporary_files::HandledSignals();
        ::sigaction(signal, &ours, nullptr);
#endif
    }
}

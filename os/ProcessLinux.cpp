// The process on Linux: /proc/self/exe, the coarse monotonic clock and sigaction.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <new>

#include "os/Process.h"

namespace os {
namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = sizeof kTerminationSignals / sizeof kTerminationSignals[0];
struct sigaction previous[kSignalCount];

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseBinaryStandardStreams() {}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

uint32_t TickCount() {
    // The coarse clock is read without a system call and is still finer than a millisecond
    // tick counter needs; edits stamp often, so the fine clock would cost them noticeably.
    std::timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps
}

void HandleTerminationSignals(SignalHandler handler) {
    for (size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        if (::sigaction(kTerminationSignals[i], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
        previous[i] = current;
        struct sigaction ours {};
        ours.sa_handler = handler;
        // The signal is blocked while the handler runs, so the one raised again takes its
        // course as soon as the handler returns.
        ours.sa_mask = TerminationSignals();
        ::sigaction(kTerminationSignals[i], &ours, nullptr);
    }
}

void RaiseWithPreviousAction(int signal) {
    for (size_t i = 0; i < kSignalCount; ++i) {
        if (kTerminationSignals[i] == signal) ::sigaction(signal, &previous[i], nullptr);
    }
    ::raise(signal);
}

void RemoveFileFromSignalHandler(const char* path) { ::unlink(path); }

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8, "the saved signal mask must fit");

TerminationSignalBlock::TerminationSignalBlock() {
    const sigset_t blocked = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &blocked, new (saved) sigset_t);
}

TerminationSignalBlock::~TerminationSignalBlock() {
    ::pthread_sigmask(SIG_SETMASK, std::launder(reinterpret_cast<sigset_t*>(saved)), nullptr);
}

}  // namespace os

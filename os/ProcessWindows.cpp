// The process on Windows: the UTF-16 command line and environment, GetModuleFileNameW,
// GetTickCount and the C runtime's signal().
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <csignal>
#include <cstdio>
#include <cwchar>

#include "os/Process.h"
#include "os/WideTextWindows.h"

namespace os {
namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM};
constexpr size_t kSignalCount = sizeof kTerminationSignals / sizeof kTerminationSignals[0];
// previous[i] is the action that kTerminationSignals[i] had before HandleTerminationSignals; both
// arrays share the index.
SignalHandler previous[kSignalCount];

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the two counts differ, argv is taken as it stands, without conversion.
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
    // The pointers and their strings are one block, so a single LocalFree releases them, after the
    // texts are copied.
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardStreams() {
    // Flushed before the switch, so that text already buffered still goes out with the line ends
    // of the old mode.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const std::optional<std::wstring> wideName = WideFromUtf8(name);
    if (!wideName) return std::nullopt;
    // Without a buffer the call answers the size with the terminating null: 4 for "abc", 1 for an
    // empty value, 0 when there is none.
    const DWORD size = GetEnvironmentVariableW(wideName->c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName->c_str(), value.data(), size);
    // On success the length excludes the null (3 for "abc"); a value that grew between the two
    // calls gives a larger number and counts as not set.
    if (length >= size) return std::nullopt;
    value.resize(length);
    return Utf8FromWide(value);
}

std::string ExecutableFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return ".";
        // A path that does not fit is cut and the buffer's full size returned, so only a smaller
        // length is a whole path; otherwise the buffer doubles.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const size_t separator = buffer.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return ".";
    // "C:\app.exe" has its separator at 2 and keeps three characters, "C:\", because "C:" alone
    // means the drive's current folder; "C:\bin\app.exe" gives "C:\bin".
    return Utf8FromWide(buffer.substr(0, separator == 2 && buffer[1] == L':' ? 3 : separator));
}

uint32_t TickCount() { return static_cast<uint32_t>(GetTickCount()); }

void HandleTerminationSignals(SignalHandler handler) {
    for (size_t i = 0; i < kSignalCount; ++i) {
        SignalHandler& before = previous[i];
        // signal() tells the earlier action only by replacing it, so an ignored signal is set back
        // to ignored afterwards.
        before = std::signal(kTerminationSignals[i], handler);
        if (before == SIG_IGN) std::signal(kTerminationSignals[i], SIG_IGN);
        if (before == SIG_ERR) before = SIG_DFL;
    }
}

void RaiseWithPreviousAction(int signal) {
    for (size_t i = 0; i < kSignalCount; ++i) {
        // Put back before the raise, which would otherwise run whatever action is installed now.
        if (kTerminationSignals[i] == signal) std::signal(signal, previous[i]);
    }
    std::raise(signal);
}

// Windows runs the handler on a thread of its own, where these calls are safe.
void RemoveFileFromSignalHandler(const char* path) {
    // The buffer is on the stack, so the handler allocates nothing; a path that does not fit fails
    // to convert and no file is removed.
    constexpr int kLongestPath = 4096;
    wchar_t wide[kLongestPath];
    if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, kLongestPath) > 0) ::_wunlink(wide);
}

// The C runtime's signals have no mask to block them with.
TerminationSignalBlock::TerminationSignalBlock() = default;
TerminationSignalBlock::~TerminationSignalBlock() = default;

}  // namespace os

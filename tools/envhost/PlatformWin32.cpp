// The tool's use of the operating system on Windows, with every path and argument in UTF-16
// at the system's calls.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/WideText.h"
#include "tools/envhost/Platform.h"
#include "tools/envhost/ToolError.h"

namespace envhost::platform {

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const std::optional<std::wstring> wideName = WideFromUtf8(name);
    if (!wideName) return std::nullopt;
    const DWORD size = GetEnvironmentVariableW(wideName->c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName->c_str(), value.data(), size);
    if (length >= size) return std::nullopt;
    value.resize(length);
    return Utf8FromWide(value);
}

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool ReadStandardInput(void* data, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const int read = ::_read(_fileno(stdin), static_cast<char*>(data) + got,
                                 static_cast<unsigned>(std::min<size_t>(size - got, 1u << 30)));
        if (read < 0) return false;
        if (read == 0) break;
        got += static_cast<size_t>(read);
    }
    return true;
}

void MakeFolder(const std::string& path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) throw Failure("cannot make the folder '" + path + "': the name is not valid UTF-8");
    if (CreateDirectoryW(wide->c_str(), nullptr) == 0) {
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS)
            throw Failure("cannot make the folder '" + path + "': " + SystemErrorText(code));
    }
}

FileRead ReadRegularFile(const std::string& path, std::string& text, std::string& reason) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) return FileRead::kCannotOpen;
    // A folder cannot be opened as a file here; say so as a POSIX system would.
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = std::strerror(EISDIR);
        return FileRead::kCannotRead;
    }
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileRead::kCannotOpen;
    const auto fail = [&](std::string why) {
        CloseHandle(file);
        reason = std::move(why);
        return FileRead::kCannotRead;
    };
    // Pipes and devices (CON, NUL) are no regular files, and a read from them may wait.
    if (GetFileType(file) != FILE_TYPE_DISK) return fail("not a regular file");
    text.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (ReadFile(file, buffer, sizeof buffer, &got, nullptr) == 0) return fail(SystemErrorText(GetLastError()));
        if (got == 0) break;
        text.append(buffer, got);
    }
    CloseHandle(file);
    return FileRead::kRead;
}

bool RegularFileStartsWith(const std::string& path, const void* start, size_t size) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) return false;
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes(size, '\0');
    DWORD got = 0;
    const bool starts = GetFileType(file) == FILE_TYPE_DISK && size <= MAXDWORD &&
                        ReadFile(file, bytes.data(), static_cast<DWORD>(size), &got, nullptr) != 0 && got == size &&
                        std::memcmp(bytes.data(), start, size) == 0;
    CloseHandle(file);
    return starts;
}

}  // namespace envhost::platform

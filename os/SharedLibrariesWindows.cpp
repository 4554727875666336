// Shared libraries and folders on Windows: LoadLibraryExW and FindFirstFileW,
// with every path in UTF-16.
#include <windows.h>

#include <algorithm>

#include "os/SharedLibraries.h"
#include "os/WideTextWindows.h"

namespace os {
namespace {

// The path in UTF-16 with backslashes, which the loader requires; nothing when it is not UTF-8.
std::optional<std::wstring> SystemPath(const std::string& path) {
    std::optional<std::wstring> wide = WideFromUtf8(path);
    // Callers may pass either slash, so each function here that takes a path for the system
    // converts it through this one.
    if (wide) std::replace(wide->begin(), wide->end(), L'/', L'\\');
    return wide;
}

bool EndsWithSuffix(const std::wstring& name) {
    // The same text as kSharedLibrarySuffix in UTF-16; the two must change together.
    const std::wstring suffix = L".dll";
    if (name.size() < suffix.size()) return false;
    // Compared without regard to case, so "X.DLL" matches: of its 5 characters the last 4 are
    // compared.
    return CompareStringOrdinal(name.data() + name.size() - suffix.size(), static_cast<int>(suffix.size()),
                                suffix.data(), static_cast<int>(suffix.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

const char kSharedLibrarySuffix[] = ".dll";

std::string JoinPath(const std::string& folder, const std::string& name) {
    // A folder such as "C:\" already ends in a separator and gets no second one.
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + "\\" + name;
}

std::string ExistingFolder(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return {};
    // The first call answers the size with the terminating null, the second the length without it:
    // 5, then 4 for "C:\a". A result that no longer fits is refused.
    const DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide->c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return {};
    full.resize(written);
    // GetFullPathNameW works on the text only and does not check that the folder exists, so the
    // attributes are asked for here.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it is ruled out first.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {};
    return Utf8FromWide(full);
}

bool LibraryFiles(const std::string& folder, std::vector<std::string>& names, std::string& reason) {
    const std::optional<std::wstring> wide = SystemPath(folder);
    if (!wide) {
        reason = "the name is not valid UTF-8";
        return false;
    }
    WIN32_FIND_DATAW entry{};
    // "C:\libs" becomes "C:\libs\*" and "C:\" becomes "C:\*"; an empty folder becomes "*", the
    // current one.
    const std::wstring pattern = *wide + (wide->empty() || wide->back() == L'\\' ? L"*" : L"\\*");
    HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        // Read at once, since the next system call may overwrite it.
        const DWORD code = GetLastError();
        // An empty folder has no file to find, not even "." when it is a drive's root.
        if (code == ERROR_FILE_NOT_FOUND && (GetFileAttributesW(wide->c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return true;
        reason = SystemErrorText(code);
        return false;
    }
    do {
        const std::wstring name = entry.cFileName;
        // The directory test also drops "." and "..". The suffix is tested here because a "*.dll"
        // pattern can also match a file's short name.
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
            EndsWithSuffix(name)) {
            names.push_back(Utf8FromWide(name));
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return true;
}

void* LoadedSharedLibrary(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    // GetModuleHandleW does not raise the library's reference count, so there is nothing to give
    // back.
    return wide ? static_cast<void*>(GetModuleHandleW(wide->c_str())) : nullptr;
}

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) {
        error = "the name is not valid UTF-8";
        return nullptr;
    }
    // A library that cannot be loaded answers an error here instead of a dialog box.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // With this flag the libraries it needs are looked for in its own folder instead of the
    // program's; that is defined only for a full path.
    HMODULE module = LoadLibraryExW(wide->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Taken before SetErrorMode can change it. The error mode belongs to the whole process, so it
    // is put back whether or not the load succeeded.
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (module == nullptr) error = SystemErrorText(code);
    return module;
}

void* EntryPoint(void* handle, const char* name) {
    // GetProcAddress looks at the library's own export table only.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void UnloadSharedLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace os

#include "curvelib/interchange/InterchangeFiles.h"

#include "curvelib/InputFile.h"
#include "os/Paths.h"

namespace envhost {

std::string ReadInput(const std::string& path, const std::string& what) {
    // Opened as every input of the tool is: a FIFO without a writer reads as empty, a folder
    // or a device is refused, and the size is held to the limit as the bytes come.
    InputFile file(path, what.c_str(), kMaxImportSize);
    std::string bytes;
    if (file.KnownSize() > 0) bytes.reserve(static_cast<size_t>(file.KnownSize()));
    char chunk[size_t{1} << 16];
    for (size_t got = 0; (got = file.Read(chunk, sizeof chunk)) > 0;) bytes.append(chunk, got);
    return bytes;
}

std::optional<std::string> AssetFolderOf(const std::string& path) {
    if (path == kStandardStream) return std::nullopt;
    return os::FolderOf(path);
}

}  // namespace envhost

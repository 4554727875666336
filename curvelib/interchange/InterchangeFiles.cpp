#include "curvelib/interchange/InterchangeFiles.h"

#include "curvelib/InputFile.h"
#include "os/Paths.h"

namespace envhost {

std::string ReadInput(const std::string& path, const std::string& what) {
    // Opened as every input of the tool is: a FIFO without a writer reads as empty, a folder
    // or a device is refused, and the size is held to the limit as the bytes come.
    InputFile file(path, {what.c_str(), kMaxImportSize});
    return file.ReadAll();
}

std::optional<std::string> AssetFolderOf(const std::string& path) {
    if (path == kStandardStream) return std::nullopt;
    return os::FolderOf(path);
}

}  // namespace envhost

#include "curvelib/interchange/InterchangeFiles.h"

#include "curvelib/InputFile.h"
#include "curvelib/ToolError.h"
#include "os/Paths.h"

namespace envhost {

std::string ReadInput(const std::string& path, const std::string& what) {
    // Opened as every input of the tool is: a FIFO without a writer reads as empty, a folder
    // or a device is refused, and the size is held to the limit as the bytes come.
    InputFile file(path, {what.c_str(), kMaxImportSize});
    return file.ReadAll();
}

void RequireImportable(uint64_t bytes, bool atLeast, size_t keys) {
    if (bytes <= kMaxImportSize) return;
    throw InputError("the asset of " + std::to_string(keys) + " keys takes " + (atLeast ? "at least " : "") +
                     std::to_string(bytes) + " bytes, more than the " + SizeText(kMaxImportSize) +
                     " that a file to import may hold, so envhost could not import it back");
}

std::optional<std::string> AssetFolderOf(const std::string& path) {
    if (path == kStandardStream) return std::nullopt;
    return os::FolderOf(path);
}

}  // namespace envhost

#include "tools/envhost/TextFile.h"

#include <filesystem>
#include <fstream>

#include "tools/envhost/ToolError.h"

namespace envhost {

void WriteTextFile(const std::string& path, const std::string& text) {
    // The path is UTF-8; on Windows the stream opens it by its UTF-16 name.
    std::ofstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) throw Failure("cannot write '" + path + "'");
}

}  // namespace envhost

/*
 * Replaces a file's contents in binary mode; closing before the check lets a failed final flush
 * raise the error too.
 */
#include "tools/envhost/TextFile.h"

#include <fstream>

#include "tools/envhost/ToolError.h"

namespace envhost {

void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) throw Failure("cannot write '" + path + "'");
}

}  // namespace envhost

// Reading an input to import, where "-" stands for standard input. What export and import make
// is written with WriteOutput (OutputFile.h, included here for them): a file replaced
// atomically, or standard output for "-".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "curvelib/OutputFile.h"

namespace envhost {

// Files to import are read whole, up to this size.
inline constexpr size_t kMaxImportSize = size_t{256} << 20;

// Throws InputError when a file that export writes, of `bytes` bytes (or at least that many,
// where `atLeast`), for a curve of `keys` keys, would be larger than kMaxImportSize, so that
// every file export writes imports back.
void RequireImportable(uint64_t bytes, bool atLeast, size_t keys);

// The bytes of the file, or of standard input for "-", read as InputFile reads (a FIFO never
// waits for a writer). Throws InputError naming the file when it cannot be opened or read, is
// no regular file, FIFO or pipe, or holds more than kMaxImportSize bytes.
std::string ReadInput(const std::string& path, const std::string& what);

// The folder where the buffer files of an asset read from the path are: the path's folder, the
// current one for a bare name, nothing for standard input ("-"), whose asset may name no file.
std::optional<std::string> AssetFolderOf(const std::string& path);

}  // namespace envhost

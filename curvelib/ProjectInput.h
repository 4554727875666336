// Reading a project file given on the command line, where "-" stands for standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/ProjectFile.h"

namespace envhost {

// The input's name in messages: the path, or "<stdin>" for "-".
std::string InputName(const std::string& path);

// Reads the project file at `path`, or from standard input for "-": at most
// ProjectFile::kMaxFileSize bytes, and not from a terminal. Throws InputError with the reader's
// message, which names the file.
ProjectFile ReadProjectInput(const std::string& path);

// Parses the bytes of a project file that goes by `name` in messages. Throws InputError as
// ReadProjectInput does, with a hint when the bytes hold JSON text (a curve file).
ProjectFile ParseProjectBytes(const uint8_t* data, size_t size, const std::string& name);

// Whether the file at `path` begins as a project file does (its first bytes are the project
// file's magic); false for "-" and for anything that cannot be read.
bool StartsLikeProjectFile(const std::string& path);

}  // namespace envhost

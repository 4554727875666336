// Reading a project file given on the command line, where "-" stands for standard input.
#pragma once

#include <string>

#include "host/ProjectFile.h"

namespace envhost {

// The input's name in messages: the path, or "<stdin>" for "-".
std::string InputName(const std::string& path);

// Reads the project file at `path`, or from standard input for "-": at most
// ProjectFile::kMaxFileSize bytes, and not from a terminal. Throws InputError with the reader's
// message, which names the file.
ProjectFile ReadProjectInput(const std::string& path);

// Whether the file at `path` begins as a project file does (its first bytes are the project
// file's magic); false for "-" and for anything that cannot be read.
bool StartsLikeProjectFile(const std::string& path);

}  // namespace envhost

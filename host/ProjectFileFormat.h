// Inside the host core: what the project file's reading and writing share with its byte
// format. Not part of the host's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/ProjectFile.h"

namespace project_file {

// The header's fields, checked: false with Parse's message and its kind when the first `size`
// bytes of a file are too few for a header, or are not a project file of the known version.
bool CheckHeader(const uint8_t* data, size_t size, uint32_t& recordCount, std::string& error, ProjectFileError& kind);

// A number in messages.
std::string Str(uint64_t v);

// A file's name in messages: the path in single quotes.
std::string Quoted(const std::string& path);

}  // namespace project_file

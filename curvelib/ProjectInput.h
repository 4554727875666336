// Reading a project file given on the command line, where "-" stands for standard input,
// through the one reader of the tool's inputs (InputFile.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "curvelib/InputFile.h"
#include "host/ProjectFile.h"

namespace envhost {

// A project file as an input: at most ProjectFile::kMaxFileSize bytes, a regular file, a FIFO
// or pipe named by a path (read once, never waited on), or standard input (not a terminal),
// named "'<stdin>'" in messages for "-", and refused in the words of the host core's reader.
extern const InputRules kProjectInput;

// Reads the project file at `path`, or from standard input for "-". Throws InputError with the
// reader's message, which names the file.
ProjectFile ReadProjectInput(const std::string& path);
// The same from an input opened by its caller, from where it is on: bytes that do not begin as
// a project file are refused after the first of them, without reading the rest.
ProjectFile ReadProjectInput(InputFile& file);

// Parses the bytes of a project file that goes by `name` in messages. Throws InputError as
// ReadProjectInput does, with a hint when the bytes hold JSON text (a curve file).
ProjectFile ParseProjectBytes(const uint8_t* data, size_t size, const std::string& name);

// Whether the input begins as a project file does (ProjectFile::StartsAsProjectFile on its
// first bytes, which Peek keeps for the reading that follows).
bool StartsAsProjectFile(InputFile& file);

}  // namespace envhost

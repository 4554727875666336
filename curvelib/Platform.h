// What the tool asks of the operating system besides the module scan (SharedLibraries.h): the
// OS layer's calls (os/), under the names the tool uses, and the ones that fail with the
// tool's Failure. All text, paths included, is UTF-8.
#pragma once

#include <string>

#include "os/Files.h"
#include "os/Process.h"

namespace envhost::platform {

// The tag in the names of the tool's temporary files: ".NAME.envhost-tmp-XXXXXX" beside NAME.
inline constexpr char kTemporaryFileTag[] = "envhost-tmp";

using os::Arguments;
using os::EnvironmentVariable;
using os::UseBinaryStandardStreams;

// Makes the folder unless it is there. Throws Failure with the system's reason.
void MakeFolder(const std::string& path);

// Files read by descriptor (os/Files.h); failures set errno.
using os::Close;
using os::Describe;
using os::FileKind;
using os::ReadSome;
using os::ReadSomeAt;
using os::StandardInput;

// Whether standard input is a terminal (a console on Windows).
inline bool StandardInputIsTerminal() { return os::IsTerminal(os::StandardInput()); }

}  // namespace envhost::platform

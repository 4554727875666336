/*
 * Turns a false answer from the OS layer into a thrown Failure with its reason.
 */
#include "curvelib/Platform.h"

#include "curvelib/ToolError.h"

namespace envhost::platform {

void MakeFolder(const std::string& path) {
    std::string reason;
    if (!os::MakeFolder(path, reason)) throw Failure("cannot make the folder '" + path + "': " + reason);
}

}  // namespace envhost::platform

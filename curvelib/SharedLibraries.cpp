/*
 * Lists a folder's libraries through the OS layer, throwing Failure with the reason so that an
 * unreadable folder never passes for an empty one.
 */
#include "curvelib/SharedLibraries.h"

#include "curvelib/ToolError.h"

namespace envhost::shared_libraries {

std::vector<std::string> LibraryFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::string reason;
    if (!os::LibraryFiles(folder, names, reason)) {
        throw Failure("cannot read the module folder '" + folder + "': " + reason);
    }
    return names;
}

}  // namespace envhost::shared_libraries

/*
 * Writes the tool's error lines to a stream and flushes them, swallowing whatever the stream
 * throws so that both functions can be noexcept.
 */
#include "curvelib/ErrorReport.h"

#include "curvelib/TextEscape.h"

namespace envhost {

void ReportError(std::ostream& out, const char* what, const char* hint) noexcept {
    try {
        out << "envhost: error: ";
        WriteEscaped(out, what);
        out << "\n";
        // A null or empty hint leaves the second line out.
        if (hint != nullptr && *hint != '\0') {
            out << "envhost: hint: ";
            WriteEscaped(out, hint);
            out << "\n";
        }
        out.flush();
    } catch (...) {
        // Standard error could not take the message; the exit code still tells.
    }
}

void ReportOutOfMemory(std::ostream& out) noexcept {
    try {
        out << "envhost: error: out of memory\n"
               "envhost: hint: a larger input needs more memory than this process may use (see ulimit -v)\n";
        out.flush();
    } catch (...) {}
}

}  // namespace envhost

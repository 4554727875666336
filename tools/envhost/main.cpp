// envhost: the stand-alone host tool. It loads the envelope module as a host does and works
// with curve files and project files from the command line. Exit codes: 0 success, 1 failure,
// 2 bad usage or bad input.
#include <iostream>
#include <new>
#include <stdexcept>

#include "curvelib/ErrorReport.h"
#include "curvelib/Platform.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "host/AtomicFile.h"
#include "tools/envhost/ToolCommandLine.h"

namespace {

// What is left of standard output goes out before the message, and its own failure is
// reported when there is nothing else to report; answers the exit code. It allocates nothing
// of its own, so that running out of memory is reported too.
int Finish(int code, const char* message, const char* hint) noexcept {
    bool reported = false;
    try {
        envhost::FinishStandardOutput();
    } catch (const envhost::Failure& error) {
        if (*message == '\0') {
            envhost::ReportError(std::cerr, error.what(), error.Hint());
            reported = true;
        }
        if (code == envhost::kExitOk) code = envhost::kExitFailure;
    } catch (...) {
        if (code == envhost::kExitOk) code = envhost::kExitFailure;
    }
    if (!reported && *message != '\0') envhost::ReportError(std::cerr, message, hint);
    return code;
}

int FinishOutOfMemory() noexcept {
    Finish(envhost::kExitFailure, "", "");
    envhost::ReportOutOfMemory(std::cerr);
    return envhost::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    envhost::platform::UseBinaryStandardStreams();
    envhost::StandardOutput();
    RemoveTemporaryFilesOnSignals();
    // No destructor on the way from a command to these handlers allocates.
    try {
        return Finish(envhost::RunCommandLine(argc, argv), "", "");
    } catch (const std::bad_alloc&) {
        return FinishOutOfMemory();
    } catch (const std::length_error&) {
        return FinishOutOfMemory();
    } catch (const envhost::InputError& error) {
        return Finish(envhost::kExitInput, error.what(), error.Hint());
    } catch (const envhost::Failure& error) {
        return Finish(envhost::kExitFailure, error.what(), error.Hint());
    } catch (const std::exception& error) {
        return Finish(envhost::kExitFailure, error.what(), "");
    }
}

// The tool's command line: the global options, a command of the command table with its
// options, and the run of the command chosen.
#pragma once

namespace envhost {

// Parses the arguments and runs the command they choose; answers the exit code (help, the
// version and a bare `envhost` print and answer 0, a bad command line 2) or throws InputError
// or Failure.
int RunCommandLine(int argc, char** argv);

}  // namespace envhost

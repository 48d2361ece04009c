// The tool's command line: its subcommands, their options and help texts.
#pragma once

namespace cli {

// Parses `argv` and runs the chosen subcommand; returns the exit status. Usage
// errors are reported on standard error with status 2; --help and --version
// print to standard output with status 0.
int RunCommandLine(int argc, char** argv);

}  // namespace cli

// Runs the tool with one of its output streams on a pseudo terminal, so that tests
// see what a person at a terminal sees: colour, the progress line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli_testing {

enum class TerminalStream { kStandardOutput, kStandardError };

// A variable to set (a value) or to remove (no value) in the program's environment.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

struct TerminalResult {
  int exitStatus = -1;   // -1 when the program did not exit normally
  std::string terminal;  // what the stream on the terminal showed (line feeds as "\r\n")
  std::string captured;  // the other stream, written to a file
};

// Runs `program` with `arguments` (argv[1...]); standard input is /dev/null. Gives up
// after `timeoutSeconds`.
TerminalResult RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                             TerminalStream onTerminal, const std::vector<EnvironmentChange>& environment = {},
                             int timeoutSeconds = 30);

}  // namespace cli_testing

// Runs a program to completion and captures what it printed, for tests of the
// command-line tool and of hosts linked against the shared library.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
  long peakMemoryKb = 0;  // the most resident memory the program had
};

// Runs `program` with `arguments` (argv[1...]); gives up after `timeoutSeconds`.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutSeconds = 30);

}  // namespace testing_support

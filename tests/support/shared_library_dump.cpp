/*
 * Runs the configured nm and objdump through RunProgram and returns their standard output as text.
 */
#include "support/shared_library_dump.h"

#include <vector>

#include "support/run_program.h"

namespace testing_support {
namespace {

// A non-zero exit status discards partial output, so callers see an empty string for a missing
// tool and a rejected library alike.
std::string OutputOf(const std::string& program, const std::vector<std::string>& arguments) {
  const ProgramResult listed = RunProgram(program, arguments);
  return listed.exitStatus == 0 ? listed.out : std::string();
}

}  // namespace

std::string DefinedDynamicSymbols(const std::string& library, bool demangled) {
  std::vector<std::string> arguments = {"-D", "--defined-only", library};
  if (demangled) arguments.insert(arguments.begin(), "-C");
  return OutputOf(CHMSEARCH_NM, arguments);
}

std::string ObjectHeaders(const std::string& library) { return OutputOf(CHMSEARCH_OBJDUMP, {"-p", library}); }

}  // namespace testing_support

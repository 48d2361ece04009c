// --help of the tool and of each command, and --version.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using testing_support::RunProgram;

// Runs the built tool with its help and version switches and compares what it prints on standard
// output. Each test starts its own processes and shares no state with the others, so they can run
// in any order.
TEST(ToolHelp, EveryHelpEndsWithExamples) {
  const std::vector<std::vector<std::string>> commands{
      {"--help"}, {"search", "--help"}, {"info", "--help"}, {"title", "--help"}, {"lookup", "--help"}};
  for (const auto& command : commands) {
    const auto result = RunProgram(CHMSEARCH_TOOL, command);
    EXPECT_EQ(result.exitStatus, 0) << command.front();
    // The newline before the word makes the heading start a line of its own, so a mention inside a
    // sentence does not count.
    const size_t examples = result.out.find("\nExamples:\n");
    ASSERT_NE(examples, std::string::npos) << result.out;
    // The examples use the command they document.
    const std::string name = command.size() > 1 ? "chmsearch " + command.front() : "chmsearch ";
    // The search starts at the heading, so a usage line above it cannot satisfy the check.
    EXPECT_NE(result.out.find(name, examples), std::string::npos) << result.out;
  }
}

TEST(ToolHelp, SearchHelpListsTheOptions) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "--help"});
  for (const char* option : {"--prefix", "--titles-only", "--stem", "--synonyms", "--stop-words", "-n,--limit",
                             "--all", "--format", "--json", "--color", "--synonyms-file"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

TEST(ToolHelp, VersionIsTheProjectVersion) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"--version"});
  EXPECT_EQ(result.exitStatus, 0);
  // The preprocessor joins the three literals, so the macro must expand to a quoted string.
  EXPECT_EQ(result.out, "chmsearch " CHMSEARCH_EXPECTED_VERSION "\n");
}

}  // namespace

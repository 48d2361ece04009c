// Colour and the progress line: what a person at a terminal sees, and what a pipe
// or a script never does.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "terminal_runner.h"

namespace {

using cli_testing::EnvironmentChange;
using cli_testing::RunOnTerminal;
using cli_testing::TerminalStream;
using testing_support::RunProgram;

// Checks when the tool writes colour codes and when it draws the progress line. RunProgram gives
// the tool no terminal; RunOnTerminal puts one stream on a pseudo terminal, returned as
// result.terminal, and the other in result.captured, so a test picks the stream whose terminal
// matters. The colour tests look for escape sequences, the progress tests for the text of the
// line. kNotes opens a set of four files and kPrinting a set of one, which decides whether there
// is progress to show.
const std::string kNotes = CHMSEARCH_SAMPLES_DIR "/notes.chm";
const std::string kPrinting = CHMSEARCH_SAMPLES_DIR "/printing.chm";
const std::string kEscape = "\x1b[";
const std::string kProgressText = "searching ";

bool HasEscapes(const std::string& text) { return text.find(kEscape) != std::string::npos; }

std::vector<std::string> SearchArguments(const std::vector<std::string>& options) {
  std::vector<std::string> arguments{"search"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"--prefix", kNotes, "print"});
  return arguments;
}

TEST(ToolColor, ThroughAPipeOnlyWhenForced) {
  struct Case {
    std::vector<std::string> options;
    bool colored;
  };
  // No option behaves as "auto", and JSON and TSV stay plain even under "always".
  const Case cases[] = {
      {{}, false},
      {{"--color", "auto"}, false},
      {{"--color", "never"}, false},
      {{"--color", "always"}, true},
      {{"--color", "always", "--format", "json"}, false},
      {{"--color", "always", "--format", "tsv"}, false},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(CHMSEARCH_TOOL, SearchArguments(c.options));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(HasEscapes(result.out), c.colored) << testing::PrintToString(c.options);
    EXPECT_FALSE(HasEscapes(result.err));
  }
}

TEST(ToolColor, OnATerminalUnlessNoColorIsSet) {
  struct Case {
    std::vector<std::string> options;
    std::optional<std::string> noColor;
    bool colored;
  };
  const Case cases[] = {
      {{}, std::nullopt, true},
      {{}, "", true},  // NO_COLOR counts only when it holds something
      {{}, "1", false},
      {{"--color", "always"}, "1", true},
      {{"--color", "never"}, std::nullopt, false},
      {{"--json"}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The variable is set or removed in every case, so a NO_COLOR in the environment the tests run
    // in cannot change the outcome.
    const std::vector<EnvironmentChange> environment{{"NO_COLOR", c.noColor}};
    const auto result =
        RunOnTerminal(CHMSEARCH_TOOL, SearchArguments(c.options), TerminalStream::kStandardOutput, environment);
    ASSERT_EQ(result.exitStatus, 0) << result.captured;
    EXPECT_EQ(HasEscapes(result.terminal), c.colored)
        << testing::PrintToString(c.options) << " NO_COLOR=" << c.noColor.value_or("(unset)");
  }
}

TEST(ToolColor, MarksRankTitleAndQueryWords) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "--color", "always", kPrinting, "printer"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // In these codes 1 is bold, 36 cyan, 1;31 bold red, and 0 ends the style.
  EXPECT_NE(result.out.find("\x1b[1mChoosing a printer\x1b[0m"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\x1b[36m"), std::string::npos);
  EXPECT_NE(result.out.find("the \x1b[1;31mprinter\x1b[0m"), std::string::npos) << result.out;
  // Padding stays outside the codes, so the columns line up as without colour.
  const auto plain = RunProgram(CHMSEARCH_TOOL, {"search", kPrinting, "printer"});
  std::string stripped;
  for (size_t i = 0; i < result.out.size(); ++i) {
    // Jumps to the "m" that ends the code, and the loop's ++i steps past it: for "\x1b[1mChoosing"
    // i goes from 0 to 3, then to 4, the "C". This relies on each code ending in "m".
    if (result.out.compare(i, kEscape.size(), kEscape) == 0) i = result.out.find('m', i);
    else stripped += result.out[i];
  }
  EXPECT_EQ(stripped, plain.out);
}

TEST(ToolProgress, DrawnOnATerminalStandardErrorAndErased) {
  const auto result = RunOnTerminal(CHMSEARCH_TOOL, {"search", "--prefix", kNotes, "print"},
                                    TerminalStream::kStandardError);
  ASSERT_EQ(result.exitStatus, 0);
  // Each text begins with a return, so it is drawn over the one before it.
  for (const char* expected : {"\rsearching 1 of 4 files\u2026", "\rsearching 4 of 4 files\u2026",
                               "\rcutting summaries\u2026"}) {
    EXPECT_NE(result.terminal.find(expected), std::string::npos) << expected << "\n" << result.terminal;
  }
  // The last thing on the line is blanks and a return: the line is gone.
  const std::string erased = "\r" + std::string(std::string("searching 1 of 4 files.").size(), ' ') + "\r";
  // The blanks number 23, the columns of "searching 1 of 4 files…"; the full stop stands in for
  // the ellipsis, which is one column but three bytes in UTF-8. "cutting summaries…" takes 18
  // columns, so the erasing covers the wider text, not just the last one.
  EXPECT_TRUE(result.terminal.ends_with(erased)) << testing::PrintToString(result.terminal);
  EXPECT_EQ(result.captured.find(kProgressText), std::string::npos);
  EXPECT_NE(result.captured.find("Printing a note"), std::string::npos);
}

TEST(ToolProgress, NeverWhereNobodyWatches) {
  struct Case {
    const char* name;
    std::string chm;
    TerminalStream onTerminal;
  };
  // Each case lacks one condition: the first has four files but no terminal on standard error, the
  // second has the terminal but a single file.
  const Case cases[] = {
      {"standard error not a terminal", kNotes, TerminalStream::kStandardOutput},
      {"a help set of one file", kPrinting, TerminalStream::kStandardError},
  };
  for (const Case& c : cases) {
    const auto result = RunOnTerminal(CHMSEARCH_TOOL, {"search", "--prefix", c.chm, "print"}, c.onTerminal);
    ASSERT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(result.terminal.find(kProgressText), std::string::npos) << c.name;
    EXPECT_EQ(result.captured.find(kProgressText), std::string::npos) << c.name;
  }
  const auto piped = RunProgram(CHMSEARCH_TOOL, {"search", "--prefix", kNotes, "print"});
  EXPECT_EQ(piped.err, "");
}

}  // namespace

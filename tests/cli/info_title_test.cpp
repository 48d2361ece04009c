// The chmsearch tool's info and title commands, run as a user would run them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::RunProgram;
using testing_support::SimpleChm;
using testing_support::TempDir;

// Runs `info` and `title` on the sample help files, and on a small pair compiled on the spot, and
// checks the exit status and the printed text. Expected paths are put together from the samples
// directory given at build time, so the tool has to print them in that same form.
const std::string kSamples = CHMSEARCH_SAMPLES_DIR;

TEST(ToolInfo, DescribesTheSampleHelpSet) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"info", kSamples + "/notes.chm"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The runs of spaces belong to the expected text, so a change of column width in the listing
  // fails here.
  for (const char* expected : {"Title:           Lighthouse Notes Help", "LCID:            1033 (0x0409)",
                               "Search set:      4 files", "4. " CHMSEARCH_SAMPLES_DIR "/printing.chm",
                               "::/welcome.htm"}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
}

TEST(ToolInfo, JsonHoldsTheWholeSet) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"info", "--json", kSamples + "/sharing.chm"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["chmPath"], kSamples + "/sharing.chm");
  EXPECT_EQ(json["folder"], kSamples);
  EXPECT_EQ(json["title"], "Sharing Notes");
  EXPECT_EQ(json["defaultTopicUrl"], "mk:@MSITStore:" + kSamples + "/sharing.chm::/export.htm");
  EXPECT_EQ(json["lcid"], 1033);
  EXPECT_EQ(json["supportedFlags"], 0x1E);
  // ASSERT stops the test on a wrong size, before element 1 is read.
  ASSERT_EQ(json["searchSet"].size(), 2u);
  EXPECT_EQ(json["searchSet"][1]["chmPath"], kSamples + "/printing.chm");
  EXPECT_EQ(json["searchSet"][1]["contentsPath"], "/printing.hhc");
}

TEST(ToolTitle, PrintsTheTitle) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"title", kSamples + "/editing.chm"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Editing Notes\n");
}

// p merges a file that is not there and q, and q merges p again. The set must come to 2 files: the
// missing one is not counted, and p is not counted twice. Both problems are only warnings, so the
// status stays 0.
TEST(ToolInfo, WarnsAboutMissingAndCyclicMerges) {
  TempDir dir;
  CompileChm(dir.path(), SimpleChm("p", {"gone.chm::/gone.hhc", "q.chm::/q.hhc"}));
  CompileChm(dir.path(), SimpleChm("q", {"p.chm::/p.hhc"}));
  const auto result = RunProgram(CHMSEARCH_TOOL, {"info", (dir.path() / "p.chm").string()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.err.find("gone.chm, which does not exist"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("(a cycle)"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("Search set:      2 files"), std::string::npos) << result.out;
}

TEST(ToolErrors, UsageErrorsExitWithStatusTwo) {
  // The first element spells out its type because the compiler cannot deduce one from nested
  // braces. The cases are no command, a missing file argument, an unknown command and an unknown
  // option.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"info"}, {"frobnicate", "x.chm"}, {"info", "--bogus", "x.chm"}}) {
    const auto result = RunProgram(CHMSEARCH_TOOL, arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_FALSE(result.err.empty());
  }
}

}  // namespace

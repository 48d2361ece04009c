// A help file cut short (a download that stopped) is read as far as it is whole, and
// the container check, the engine and the tool all say that it was cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chm/chm_container_check.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Pages of varied words, so that the compiled file stays large after compression.
testing_support::FixtureChm LargeHelpFile() {
  testing_support::FixtureChm chm;
  chm.name = "large";
  chm.title = "Large Help";
  // The fixed seed gives the same text on each run, so the compiled size and the places where the
  // cuts fall don't vary from run to run.
  std::mt19937 random(7);
  const std::vector<std::string> words = {"paper", "margin", "toner", "queue", "spool", "duplex", "tray", "driver"};
  for (int topic = 0; topic < 60; ++topic) {
    // Topics 0, 5, 10 and so on up to 55, 12 of the 60, hold "printer". The word is not in the
    // list above, so the random text never adds it to another topic.
    std::string body = topic % 5 == 0 ? "\n<p>printer " : "\n<p>";
    for (int i = 0; i < 300; ++i) body += words[random() % words.size()] + std::to_string(random() % 1000) + " ";
    chm.topics.push_back({"t" + std::to_string(topic) + ".htm", "Topic " + std::to_string(topic), body + "</p>\n"});
  }
  return chm;
}

// The help file is compiled and cut once for the whole suite, and the tests share the results
// through static members. They only read the files, so their order doesn't matter.
class CutShortTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    whole_ = testing_support::CompileChm(dir_->path(), LargeHelpFile()).string();
    const std::string bytes = testing_support::ReadWholeFile(whole_);
    // Above 60000 bytes the later cut keeps at least 45000, so the two cuts differ clearly and
    // both really lose data.
    ASSERT_GT(bytes.size(), 60000u);
    wholeBytes_ = bytes.size();
    cuts_ = {{dir_->Write("cut-20k.chm", bytes.substr(0, 20480)).string(), 20480},
             {dir_->Write("cut-late.chm", bytes.substr(0, bytes.size() * 3 / 4)).string(), bytes.size() * 3 / 4}};
  }
  // The paths in whole_ and cuts_ lie in this directory, so it has to outlive the last test.
  static void TearDownTestSuite() { delete dir_; }

  struct Cut {
    std::string path;
    uint64_t bytes;
  };
  static testing_support::TempDir* dir_;
  static std::string whole_;
  static uint64_t wholeBytes_;
  static std::vector<Cut> cuts_;
};

testing_support::TempDir* CutShortTest::dir_ = nullptr;
std::string CutShortTest::whole_;
uint64_t CutShortTest::wholeBytes_ = 0;
std::vector<CutShortTest::Cut> CutShortTest::cuts_;

TEST_F(CutShortTest, TheContainerCheckKnowsHowLongTheFileShouldBe) {
  ChmContainerFacts facts;
  ASSERT_FALSE(FindChmContainerDamage(whole_, &facts));
  EXPECT_FALSE(facts.IsCutShort());
  EXPECT_EQ(facts.fileBytes, wholeBytes_);
  for (const Cut& cut : cuts_) {
    SCOPED_TRACE(cut.path);
    // Being cut short does not count as damage: no reason is returned, and the loss shows only in
    // the facts.
    ASSERT_FALSE(FindChmContainerDamage(cut.path, &facts));
    EXPECT_TRUE(facts.IsCutShort());
    EXPECT_EQ(facts.fileBytes, cut.bytes);
    // The full length has to be worked out from the bytes that are left, as the check is given
    // nothing but the path of the cut file.
    EXPECT_EQ(facts.expectedBytes, wholeBytes_);
  }
}

TEST_F(CutShortTest, TheEngineNamesTheCutFilesOfTheHelpSet) {
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(whole_)));
  EXPECT_TRUE(engine.GetCutShortFiles().empty());
  for (const Cut& cut : cuts_) {
    SCOPED_TRACE(cut.path);
    // One engine takes the whole file and then both cuts, so a list that grew instead of being
    // replaced would fail the size check on the second cut.
    ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(cut.path)));
    ASSERT_EQ(engine.GetCutShortFiles().size(), 1u);
    const CHMParser::CutShortFile& found = engine.GetCutShortFiles().front();
    EXPECT_EQ(found.chmPath, platform::Utf8ToUtf16(cut.path));
    EXPECT_EQ(found.presentBytes, cut.bytes);
    EXPECT_EQ(found.expectedBytes, wholeBytes_);
  }
}

TEST_F(CutShortTest, EveryCommandThatReadsTheFileWarnsOnStandardError) {
  const std::vector<std::vector<std::string>> commands = {
      {"title"}, {"info"}, {"search", "printer"}, {"lookup", "printer"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    // The file goes right after the command name, before any query: {"search", "printer"} becomes
    // search, file, printer.
    const auto arguments = [&](const std::string& file) {
      std::vector<std::string> all = {command.front(), file};
      all.insert(all.end(), command.begin() + 1, command.end());
      return all;
    };
    const auto whole = testing_support::RunProgram(CHMSEARCH_TOOL, arguments(whole_));
    EXPECT_EQ(whole.exitStatus, 0) << whole.err;
    EXPECT_EQ(whole.err.find("cut short"), std::string::npos) << whole.err;
    for (const Cut& cut : cuts_) {
      const auto result = testing_support::RunProgram(CHMSEARCH_TOOL, arguments(cut.path));
      const std::string warning = "chmsearch: warning: " + cut.path + ": the file is cut short (" +
                                  std::to_string(cut.bytes) + " of " + std::to_string(wholeBytes_) +
                                  " bytes present); results may be incomplete\n";
      // Searching backwards from position 0 can match only at the very start, so the warning must
      // come first on standard error, though other messages may follow it.
      EXPECT_EQ(result.err.rfind(warning, 0), 0u) << result.err;
      // The status follows what was found: a hit or the title, or nothing.
      EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.exitStatus;
    }
  }
}

}  // namespace

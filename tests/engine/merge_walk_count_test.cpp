// The merge walk of an engine that keeps file facts takes each file's topic count
// from the same reading of its table of contents: the count and the merge values
// are those the two separate readings give, and searches rank as without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chmfile.h"
#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "same_hits.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FixtureChm;

class MergeWalkCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureChm merged = testing_support::SimpleChm("second");
    merged.topics.push_back({"lamp2.htm", "Lamp again", "<h1>Lamp</h1>\n<p>Another lamp stands here.</p>\n"});
    testing_support::CompileChm(dir.path(), merged);
    FixtureChm root = testing_support::SimpleChm("first", {"second.chm::/second.hhc"});
    root.topics.push_back({"lamp.htm", "Lamp", "<h1>Lamp</h1>\n<p>The lamp shines at night.</p>\n"});
    root.topics.push_back({"desk.htm", "Desk", "<h1>Desk</h1>\n<p>A desk lamp.</p>\n"});
    rootPath = testing_support::CompileChm(dir.path(), root);
  }

  testing_support::TempDir dir;
  fs::path rootPath;
};

TEST_F(MergeWalkCountTest, OneReadingGivesTheMergeValuesAndTheTopicCount) {
  for (const char* name : {"first.chm", "second.chm"}) {
    CHMFile file;
    ASSERT_TRUE(file.Open(platform::Utf8ToUtf16((dir.path() / name).string())));
    std::vector<std::u16string> expectedValues;
    ASSERT_TRUE(file.GetMergeValues(expectedValues, u""));
    std::vector<std::u16string> values;
    std::optional<int32_t> count;
    ASSERT_TRUE(file.GetMergeValuesAndTopicCount(values, u"", count));
    EXPECT_EQ(values, expectedValues) << name;
    ASSERT_TRUE(count.has_value()) << name;
    EXPECT_EQ(*count, file.GetTopicCount(u"")) << name;
    EXPECT_GT(*count, 0) << name;

    // Another internal file read as a sitemap is not the table of contents: its
    // count is not the file's.
    values.clear();
    ASSERT_TRUE(file.GetMergeValuesAndTopicCount(values, u"/lamp.htm", count) || std::string(name) == "second.chm");
    EXPECT_FALSE(count.has_value()) << name;
  }
}

TEST_F(MergeWalkCountTest, SearchesRankAsWithoutKeptFacts) {
  CHMParser plain;
  CHMParser keeping;
  keeping.KeepFileFacts(true);
  ASSERT_TRUE(plain.SetSearchSet(platform::Utf8ToUtf16(rootPath.string())));
  ASSERT_TRUE(keeping.SetSearchSet(platform::Utf8ToUtf16(rootPath.string())));
  ASSERT_EQ(keeping.GetSearchSet().size(), 2u);
  std::vector<RESULTS_SET> expected;
  std::vector<RESULTS_SET> actual;
  plain.Search({u"lamp", 0, 0, 0, u"", false}, expected);
  keeping.Search({u"lamp", 0, 0, 0, u"", false}, actual);
  ASSERT_EQ(expected.size(), 3u);
  engine_testing::ExpectSameHits(actual, expected);
}

}  // namespace

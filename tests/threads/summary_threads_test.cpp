// The summaries of large pages, read by several threads each through its own open
// of the file, are those one thread reading every page gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FixtureChm;
using testing_support::TempDir;

constexpr int kPages = 16;

std::string Expected(int page) {
  return "Page " + std::to_string(page) + " keeps lamp number " + std::to_string(page) + " burning all night...";
}

// Pages of some 80 KB, 1.3 MB in all: enough for the summary pass to share them
// out. Each has one line with the keyword, at a place of its own.
FixtureChm LargePages() {
  FixtureChm chm;
  chm.name = "large";
  for (int page = 0; page < kPages; ++page) {
    std::string body = "\n<h1>Heading of page " + std::to_string(page) + "</h1>\n";
    for (int line = 0; line < 1200; ++line) {
      if (line == 70 * page + 5) body += "<p>Page " + std::to_string(page) + " keeps lamp number " +
                                         std::to_string(page) + " burning all night</p>\n";
      body += "<p>Filler " + std::to_string(line) + " of this page says nothing much here</p>\n";
    }
    chm.topics.push_back({"p" + std::to_string(page) + ".htm", "Page " + std::to_string(page), body});
  }
  return chm;
}

class SummaryThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { chmPath = platform::Utf8ToUtf16(testing_support::CompileChm(dir.path(), LargePages()).string()); }

  static void ExpectEveryPageSummarised(const std::vector<RESULTS_SET>& results, size_t count) {
    ASSERT_EQ(results.size(), count);
    for (const RESULTS_SET& result : results) {
      const std::string title = platform::Utf16ToUtf8(result.topicTitle);
      const int page = std::stoi(title.substr(title.find(' ') + 1));
      EXPECT_EQ(platform::Utf16ToUtf8(result.summary), Expected(page)) << title;
    }
  }

  TempDir dir;
  std::u16string chmPath;
};

TEST_F(SummaryThreadsTest, EveryHitAndTheBestHitsGetTheirPagesSummaries) {
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(chmPath));
  std::vector<RESULTS_SET> all;
  ASSERT_TRUE(engine.Search({u"lamp", 0, 0, 0, u"", false}, all));
  ExpectEveryPageSummarised(all, kPages);
  std::vector<RESULTS_SET> best;
  size_t total = 0;
  ASSERT_TRUE(engine.SearchTop({u"lamp", 0, 0, 0, u"", false}, 10, best, total));
  EXPECT_EQ(total, size_t{kPages});
  ExpectEveryPageSummarised(best, 10);
}

TEST_F(SummaryThreadsTest, TextsKeptByEveryThreadServeTheNextSearch) {
  CHMParser engine;
  engine.KeepFileFacts(true);
  ASSERT_TRUE(engine.SetSearchSet(chmPath));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<RESULTS_SET> all;
    ASSERT_TRUE(engine.Search({u"lamp", 0, 0, 0, u"", false}, all));
    ExpectEveryPageSummarised(all, kPages);
  }
}

}  // namespace

// The best hits of a search with their summaries, and the count of all of them.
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

// Checks that asking for the best few hits gives exactly the front of a full search, along with
// the count of all hits. The fixture compiles twelve pages that mention a lamp a varying number of
// times, then both kinds of search run on the same engine and are compared through Describe.
// Outputs are filled with stale values beforehand, so a result or total left untouched shows up.
std::string N(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

SEARCH_ATTRIBUTES Query(const char16_t* text) { return {text, 0, 0, 0, u"", false}; }

std::string Describe(const RESULTS_SET& r) {
  // The rank is written with six decimals, so smaller differences do not count.
  return N(r.topicTitle) + "|" + N(r.url) + "|" + std::to_string(r.rank) + "|" + N(r.summary);
}

class SearchTopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureChm chm;
    chm.name = "lamps";
    // Topic i says "lamp" i times, so the ranks differ; pairs of topics say it
    // equally often, so some ranks are equal too.
    for (int i = 0; i < 12; ++i) {
      std::string body = "\n<h1>Topic " + std::to_string(i) + "</h1>\n<p>";
      // The loop runs i / 2 + 1 times: pages 0 and 1 get one sentence, pages 10 and 11 get six.
      for (int k = 0; k <= i / 2; ++k) body += "The lamp number " + std::to_string(k) + " shines here. ";
      body += "</p>\n";
      chm.topics.push_back({"t" + std::to_string(i) + ".htm", "Topic " + std::to_string(i), body});
    }
    ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(testing_support::CompileChm(dir.path(), chm).string())));
  }

  TempDir dir;
  CHMParser engine;
};

TEST_F(SearchTopTest, BestHitsAreTheFrontOfTheFullSearchWithTheSameSummaries) {
  std::vector<RESULTS_SET> all;
  ASSERT_TRUE(engine.Search(Query(u"lamp"), all));
  ASSERT_EQ(all.size(), 12u);
  // Zero means no limit, 12 is the exact number of hits and 50 is more than there are.
  for (size_t maxResults : {size_t{0}, size_t{1}, size_t{5}, size_t{12}, size_t{50}}) {
    SCOPED_TRACE(maxResults);
    std::vector<RESULTS_SET> best;
    size_t total = 99;
    ASSERT_TRUE(engine.SearchTop(Query(u"lamp"), maxResults, best, total));
    EXPECT_EQ(total, all.size());
    const size_t expected = maxResults == 0 ? all.size() : std::min(maxResults, all.size());
    ASSERT_EQ(best.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
      // Comparing by position also requires equal ranks to be ordered alike in both searches.
      EXPECT_EQ(Describe(best[i]), Describe(all[i]));
      EXPECT_FALSE(best[i].summary.empty()) << i;
    }
  }
}

TEST_F(SearchTopTest, EarlierContentsAreReplacedNotMergedIn) {
  std::vector<RESULTS_SET> results(3);
  // Were the old entries merged in, this rank could put one of them among the two best.
  results[0].rank = 4.9;
  size_t total = 0;
  ASSERT_TRUE(engine.SearchTop(Query(u"lamp"), 2, results, total));
  EXPECT_EQ(total, 12u);
  ASSERT_EQ(results.size(), 2u);
  for (const RESULTS_SET& r : results) EXPECT_NE(N(r.url).find("lamps.chm::/"), std::string::npos);

  // Stale entries are put back so that a failed search must visibly empty the vector.
  results.resize(3);
  EXPECT_FALSE(engine.SearchTop(Query(u"zzyzx"), 2, results, total));
  EXPECT_EQ(total, 0u);
  EXPECT_TRUE(results.empty());
}

TEST(SearchTop, WithoutSearchSetFindsNothing) {
  CHMParser engine;
  std::vector<RESULTS_SET> results(1);
  size_t total = 7;
  EXPECT_FALSE(engine.SearchTop(Query(u"lamp"), 20, results, total));
  EXPECT_EQ(total, 0u);
  EXPECT_TRUE(results.empty());
}

}  // namespace

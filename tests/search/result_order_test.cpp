// How hits enter the host's vector, and what a result's URL splits into.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "engine/result_order.h"
#include "fts/fts_index_builder.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace {

// Checks how hits are placed in a result vector by rank, and how a result's URL and titles are
// taken apart or cleaned. Most tests build results with Hit, place them through the insert
// functions and flatten the vector with Order, so that one string comparison covers the whole
// sequence. The URL test calls the splitter directly. The last test writes a small help file by
// hand and searches it through the exported class.
std::string Order(const std::vector<RESULTS_SET>& results) {
  std::string out;
  for (const RESULTS_SET& r : results) out += platform::Utf16ToUtf8(r.topicTitle);
  return out;
}

RESULTS_SET Hit(const char* name, double rank) {
  RESULTS_SET r;
  r.topicTitle = platform::Utf8ToUtf16(name);
  r.rank = rank;
  return r;
}

TEST(ResultOrder, DescendingRankWithEarlierHitsFirstAmongEquals) {
  struct Case {
    std::vector<std::pair<const char*, double>> arrivals;
    std::string expected;
  };
  // The third case runs a, ba, bac, bdac: d ties with b at 2.0 and goes behind it, yet ahead of
  // both hits with 1.0.
  const Case cases[] = {
      {{{"a", 1.0}, {"b", 3.0}, {"c", 2.0}}, "bca"},
      {{{"a", 2.0}, {"b", 2.0}, {"c", 2.0}}, "abc"},
      {{{"a", 1.0}, {"b", 2.0}, {"c", 1.0}, {"d", 2.0}}, "bdac"},
  };
  for (const Case& c : cases) {
    // Insertion from empty keeps the vector in descending order at each step, so bisecting and
    // scanning from the front have to agree.
    for (bool bisect : {false, true}) {
      std::vector<RESULTS_SET> results;
      for (const auto& [name, rank] : c.arrivals) InsertByRank(results, Hit(name, rank), bisect);
      EXPECT_EQ(Order(results), c.expected);
    }
  }
}

TEST(ResultOrder, AddingAFilesHitsAtOnceEqualsInsertingThemOneByOne) {
  // Few distinct ranks, so that most hits tie with others.
  const double ranks[] = {0.5, 1.0, 1.5, 2.0};
  unsigned seed = 12345;
  // The comma operator returns the second operand, the high bits of the new seed. The low bits of
  // such a generator repeat after a few steps and would make the small remainders below follow a
  // pattern.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 200; ++round) {
    // In every fourth round the vector stays as drawn, and the flag then asks for the front scan,
    // since bisecting needs descending ranks.
    const bool sorted = round % 4 != 0;
    std::vector<RESULTS_SET> before;
    for (unsigned i = next() % 6; i > 0; --i) before.push_back(Hit(("o" + std::to_string(i)).c_str(), ranks[next() % 4]));
    if (sorted) {
      std::stable_sort(before.begin(), before.end(), [](const RESULTS_SET& a, const RESULTS_SET& b) { return a.rank > b.rank; });
    }
    std::vector<RESULTS_SET> hits;
    for (unsigned i = next() % 8; i > 0; --i) hits.push_back(Hit(("n" + std::to_string(i)).c_str(), ranks[next() % 4]));
    std::vector<RESULTS_SET> oneByOne = before;
    for (const RESULTS_SET& hit : hits) InsertByRank(oneByOne, hit, sorted);
    std::vector<RESULTS_SET> atOnce = before;
    AddByRank(atOnce, hits, sorted);
    EXPECT_EQ(Order(atOnce), Order(oneByOne)) << round;
  }
}

TEST(ResultOrder, VectorOutOfOrderIsScannedFromItsFront) {
  std::vector<RESULTS_SET> results{Hit("x", 3.0), Hit("y", 1.0), Hit("w", 5.0)};
  EXPECT_FALSE(IsInDescendingRankOrder(results));
  // The scan stops at the first lower rank: 3.0 stays ahead, 1.0 is below 2.0, so z goes before y.
  // The 5.0 behind it is not looked for.
  InsertByRank(results, Hit("z", 2.0), false);
  EXPECT_EQ(Order(results), "xzyw");
}

TEST(ResultOrder, ThresholdIsStrict) {
  EXPECT_FALSE(PassesRankThreshold(0.2));
  EXPECT_TRUE(PassesRankThreshold(0.2000001));
  EXPECT_FALSE(PassesRankThreshold(0.0));
}

TEST(ResultUrl, SplitsIntoChmPathAndTopicPath) {
  struct Case {
    const char16_t* url;
    bool ok;
    const char16_t* chmPath;
    const char16_t* topicPath;
  };
  // A match loses the store prefix, outer blanks and the slash after the double colon, and %20 in
  // the file path becomes a space. An empty topic path is accepted, an empty file path is not.
  const Case cases[] = {
      {u"mk:@MSITStore:/help/guide.chm::/html/print.htm", true, u"/help/guide.chm", u"html/print.htm"},
      {u"  mk:@MSITStore:/my%20help/guide.chm::/a.htm  ", true, u"/my help/guide.chm", u"a.htm"},
      {u"mk:@MSITStore:D:\\Help\\guide.chm::/html/print.htm", true, u"D:\\Help\\guide.chm", u"html/print.htm"},
      {u"::/a.htm", false, u"", u""},
      {u"", false, u"", u""},
      {u"no separator", false, u"", u""},
      {u"x.chm::", true, u"x.chm", u""},
  };
  for (const Case& c : cases) {
    std::u16string chmPath;
    std::u16string topicPath;
    EXPECT_EQ(CHMParser::SplitResultUrl(c.url, chmPath, topicPath), c.ok) << platform::Utf16ToUtf8(c.url);
    EXPECT_EQ(chmPath, c.chmPath);
    EXPECT_EQ(topicPath, c.topicPath);
  }
}

TEST(ResultTitles, ControlCharacterBecomesAHyphen) {
  testing_support::TempDir dir;
  testing_support::ChmWriter writer;
  // The hex escape ends at the S, which is no hex digit. A digit or a letter from a to f there
  // would be read as part of the escape.
  fts_testing::AddTopicTables(writer, {{"Step 1\x11Step 2", "steps.htm"}});
  writer.AddFile("/$FIftiMain",
                 fts_testing::BuildIndex({{"step", 1, {{0, {1, 2}}}}}).bytes);
  std::string system;
  testing_support::AppendU32(system, 3);
  testing_support::AppendU16(system, 3);
  testing_support::AppendU16(system, 11);
  // The explicit length keeps the zero byte at the end: 6 letters, the control character, 3
  // letters and the zero make 11, the number appended just before.
  system += std::string("Manual\x11One\0", 11);
  writer.AddFile("/#SYSTEM", system);
  const auto path = dir.path() / "steps.chm";
  writer.WriteTo(path);

  CCHMSearch search;
  CHM_PATH_INFO pathInfo{platform::Utf8ToUtf16(path.string())};
  CHM_INFO info;
  ASSERT_TRUE(search.SetSearchCHMSet(pathInfo, &info));
  std::vector<RESULTS_SET> results;
  ASSERT_TRUE(search.Search({u"step", 0, 0, 0, u"", false}, results));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].topicTitle, u"Step 1-Step 2");
  EXPECT_EQ(results[0].chmTitle, u"Manual-One");
  EXPECT_EQ(results[0].url, u"mk:@MSITStore:" + pathInfo.chmPath + u"::/steps.htm");
}

}  // namespace

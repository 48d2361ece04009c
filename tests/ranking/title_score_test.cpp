/*
 * Checks the part of the rank that comes from a topic's title. A query is parsed with its flags
 * and language; CSRTitleScorer then cuts the title into lower-case words, matches them to the
 * query's groups, and gives 2 when the groups are present in order, 1 when the order is broken and
 * 0 when a group is incomplete. The fixture loads the stop-word and synonym list before each test,
 * and splitting and order checking are also tested on their own.
 */
#include "ranking/title_scorer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"
#include "query/syn_stop_handler.h"
#include "list_file.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t kEnglish = 1033;
constexpr uint32_t kChineseSimplified = 0x0804;
constexpr uint32_t kTitlesOnly = 0x02;
constexpr uint32_t kStemming = 0x04;
constexpr uint32_t kSynonyms = 0x08;

// A stop-word list holding "the" and a synonym group, loaded for every test: stop
// words mark title words whatever the query's flags say.
class TitleScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string listData =
        "<stop-words><word>the</word></stop-words>\n"
        "<syn><word>car</word><word>auto</word></syn>";
    // A fatal failure here keeps the test body from running, so no score is checked without the
    // list.
    ASSERT_TRUE(handler.Load(kEnglish, dir.Write("synonyms.xml", ranking_testing::EnglishListFile(listData)).string()));
  }

  // Flags and language are fixed when the query is built, so each call parses a new one.
  double Score(const std::u16string& queryText, uint32_t flags, const std::u16string& title,
               uint32_t lcid = kEnglish) const {
    CSQKeywordInfoArr query(&handler, lcid, flags);
    query.Parse(queryText);
    return CSRTitleScorer(query).Score(title);
  }

  testing_support::TempDir dir;
  CSynStopHandler handler;
};

struct TitleCase {
  std::u16string query;
  uint32_t flags;
  std::u16string title;
  double score;
};

// Stop words between groups are skipped, so "Print the Page" scores 2, but "my" breaks the order
// and leaves 1. Order inside a phrase does not matter: "Setup page margins" still scores 2, while
// "Page margins" lacks setup and gets 0. A title-only query multiplies the result by 1.5.
TEST_F(TitleScoreTest, ScoresByPresenceAndOrderOfGroups) {
  const TitleCase cases[] = {
      {u"print", 0, u"Print", 2.0},
      {u"print", 0, u"Other things", 0.0},
      {u"print page", 0, u"Print the Page", 2.0},
      {u"print page", 0, u"Print my page", 1.0},
      {u"print page", 0, u"Print options", 0.0},
      {u"print page", 0, u"Page options", 0.0},
      {u"print page", 0, u"Page print", 1.0},
      {u"print page", 0, u"How to print page", 2.0},
      {u"print page", 0, u"Print: page", 2.0},
      {u"\"page setup\" margins", 0, u"Margins and page setup", 1.0},
      {u"\"page setup\" margins", 0, u"Page Setup Margins", 2.0},
      {u"\"page setup\" margins", 0, u"Setup page margins", 2.0},
      {u"\"page setup\" margins", 0, u"Page margins", 0.0},
      {u"page setup", 0, u"Page-Setup (Dialog)", 2.0},
      {u"print page", kTitlesOnly, u"Print the Page", 3.0},
      {u"print page", kTitlesOnly, u"Print my page", 1.5},
      {u"print", 0, u"Printing", 0.0},
      {u"print", kStemming, u"Printing", 2.0},
      {u"car", kSynonyms, u"Auto repair", 2.0},
      {u"car", kSynonyms, u"Repair", 0.0},
      {u"", 0, u"Anything", 0.0},
      {u"print page", 0, u"PRINT/PAGE", 2.0},
      {u"print", 0, u"Blueprint", 0.0},
      {u"print page", 0, u"Pag", 0.0},
      {u"print page", 0, u"(page) print", 1.0},
  };
  for (const TitleCase& c : cases) {
    EXPECT_DOUBLE_EQ(Score(c.query, c.flags, c.title), c.score)
        << platform::Utf16ToUtf8(c.query) << " / " << platform::Utf16ToUtf8(c.title);
  }
}

TEST_F(TitleScoreTest, ChineseTitlesAreCutAtEveryCharacter) {
  EXPECT_DOUBLE_EQ(Score(u"\u4E2D\u6587", 0, u"\u4E2D\u6587\u5E2E\u52A9", kChineseSimplified), 2.0);
  // The two characters are separate words in query and title, so the reversed query finds both but
  // in the wrong order, hence 1.
  EXPECT_DOUBLE_EQ(Score(u"\u6587\u4E2D", 0, u"\u4E2D\u6587\u5E2E\u52A9", kChineseSimplified), 1.0);
}

TEST_F(TitleScoreTest, SplitTitleCutsLikeAQuery) {
  CSQKeywordInfoArr query(&handler, kEnglish, 0);
  query.Parse(u"x");
  std::vector<std::u16string> words;
  // The result must replace what the vector held, not follow it.
  words.push_back(u"left over");
  CSRTitleScorer(query).SplitTitle(u"  Page-Setup (Dialog), \u00AEV2  o'clock ", words);
  // Hyphen, brackets, comma and registered sign separate words, while the apostrophe stays inside
  // one.
  EXPECT_EQ(words, (std::vector<std::u16string>{u"page", u"setup", u"dialog", u"v2", u"o'clock"}));
}

TEST_F(TitleScoreTest, GroupsInTitleOrderSkipsStopWordsAndStopsAtOtherWords) {
  CSQKeywordInfoArr query(&handler, kEnglish, 0);
  query.Parse(u"a b c");
  const CSRTitleScorer scorer(query);
  constexpr int32_t kStop = CSRTitleScorer::kStopWordMark;
  struct OrderCase {
    std::vector<int32_t> marks;
    bool inOrder;
  };
  // One mark per title word: a group index, kStop for a stop word or -1 for another word. Other
  // words may come before group 0 but not between groups, and 0, 1 fails for lack of group 2.
  // Unlike AllGroupsInOrder on topic positions, 0, 2, 1, 2 passes here.
  const OrderCase cases[] = {
      {{0, 1, 2}, true},
      {{-1, -1, 0, 1, 2}, true},
      {{0, kStop, 1, kStop, 2}, true},
      {{0, 2, 1, 2}, true},
      {{0, -1, 1, 2}, false},
      {{0, 1}, false},
      {{1, 0, 2}, false},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(scorer.GroupsInTitleOrder(c.marks), c.inOrder) << ::testing::PrintToString(c.marks);
  }
}

}  // namespace

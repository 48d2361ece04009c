/*
 * Checks the ranks a CSRRanker gives the topics of a set. Rank evaluates phrases and groups
 * itself, totals the counts per group over the set, weighs a group by its share of the occurrences
 * times log10(N / topics holding it), and scales the content scores so that a positive best one
 * becomes 2. The rank adds the title score and, outside title-only searches, a bonus for holding
 * the groups, larger when they stand in query order. The query is parsed first, because the topic
 * set needs its record count and the ranker reads the same query.
 */
#include "ranking/ranker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "query/keyword_info_arr.h"
#include "ranking/topic_info_arr.h"
#include "topic_set_builder.h"

namespace {

using ranking_testing::AddTopic;
using ranking_testing::RecordPositions;
using ranking_testing::TopicAt;

constexpr uint32_t kEnglish = 1033;
constexpr uint32_t kTitlesOnly = 0x02;
constexpr double kTolerance = 1e-6;

// The title score takes the title-only flag from the query, so the tests pass the same flags here
// and to CSRRanker.
CSQKeywordInfoArr ParsedQuery(const std::u16string& text, uint32_t flags = 0) {
  CSQKeywordInfoArr query(nullptr, kEnglish, flags);
  query.Parse(text);
  return query;
}

struct TopicRow {
  std::u16string title;
  std::u16string path;
  std::vector<RecordPositions> positions;  // per keyword record
};

CSRTopicInfoArr TopicSet(const CSQKeywordInfoArr& query, const std::vector<TopicRow>& rows, int32_t total) {
  CSRTopicInfoArr topics;
  for (const TopicRow& row : rows) AddTopic(topics, query.GetCount(), row.title, row.path, row.positions);
  // This is N, the size of the whole collection, which can be larger than the set. A total of 0
  // leaves the logarithm out and makes every idf 1.
  topics.SetTopicTotal(total);
  return topics;
}

struct Expected {
  double contentScore;
  double rank;
};

void ExpectScores(const CSRTopicInfoArr& topics, const std::vector<Expected>& expected) {
  // A fatal assertion leaves this helper, which keeps the loop from indexing past the expected
  // values.
  ASSERT_EQ(topics.GetCount(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < topics.GetCount(); ++i) {
    const CSRTopicInfo topic = TopicAt(topics, i);
    const Expected& want = expected[static_cast<size_t>(i)];
    EXPECT_NEAR(topic.contentScore, want.contentScore, kTolerance) << "topic " << i;
    EXPECT_NEAR(topic.rank, want.rank, kTolerance) << "topic " << i;
  }
}

// N = 100, group counts [3, 1], [1, 0] and [0, 2]; only the first topic has both
// groups, in query order.
TEST(RankerTest, ContentScoreWorkedExample) {
  const CSQKeywordInfoArr query = ParsedQuery(u"alpha beta");
  CSRTopicInfoArr topics = TopicSet(query,
                                    {{u"T1", u"t1.htm", {{1, 2, 3}, {4}}},
                                     {u"T2", u"t2.htm", {{1}, {}}},
                                     {u"T3", u"t3.htm", {{}, {1, 2}}}},
                                    100);
  CSRRanker ranker(query, 0);
  ranker.Rank(topics);

  // Alpha occurs 3 + 1 times and beta 1 + 2 times, each in two of the three topics.
  EXPECT_EQ(ranker.GetGroupTotals(), (std::vector<int32_t>{4, 3}));
  EXPECT_EQ(ranker.GetGroupTopicCounts(), (std::vector<int32_t>{2, 2}));
  ASSERT_EQ(ranker.GetGroupWeights().size(), 2u);
  // Alpha has 4 of the 7 occurrences and an idf of log10(100 / 2); beta has the other 3 and the
  // same idf.
  EXPECT_NEAR(ranker.GetGroupWeights()[0], 4.0 / 7.0 * std::log10(50.0), 1e-12);
  EXPECT_NEAR(ranker.GetGroupWeights()[0], 0.970840, kTolerance);
  EXPECT_NEAR(ranker.GetGroupWeights()[1], 0.728130, kTolerance);
  EXPECT_DOUBLE_EQ(TopicAt(topics, 0).contentScore, 2.0);
  // The weights stand as 4 to 3, so the raw scores stand as 3 * 4 + 3 = 15, 4 and 2 * 3 = 6.
  // Scaling 15 to 2 gives 4 * 2 / 15 = 0.533333 and 6 * 2 / 15 = 0.8. The first topic alone gains
  // the bonus of 1.
  ExpectScores(topics, {{2.0, 3.0}, {0.533333, 0.533333}, {0.8, 0.8}});
}

TEST(RankerTest, AllGroupsOutOfOrderEarnTheSmallerBonus) {
  const CSQKeywordInfoArr query = ParsedQuery(u"alpha beta");
  CSRTopicInfoArr topics = TopicSet(query, {{u"T1", u"t1.htm", {{5}, {1}}}, {u"T2", u"t2.htm", {{1}, {}}}}, 100);
  CSRRanker(query, 0).Rank(topics);
  // Weights 2/3 * log10(50) and 1/3 * log10(100): T1 holds both and scores best.
  const double t2Content = 2.0 * std::log10(50.0) / (std::log10(50.0) + 1.0);
  // Beta at 1 stands before alpha at 5, so T1 earns a bonus of 0.8 instead of 1. T2 lacks beta and
  // earns none.
  ExpectScores(topics, {{2.0, 2.8}, {t2Content, t2Content}});
}

// One keyword group: every topic holds it "in order", so every topic gets the
// full bonus; only the title naming it scores 2.
TEST(RankerTest, SingleGroupQuery) {
  const CSQKeywordInfoArr query = ParsedQuery(u"print");
  CSRTopicInfoArr topics =
      TopicSet(query, {{u"Print", u"a.htm", {{1}}}, {u"Other", u"b.htm", {{1, 2}}}}, 10);
  CSRRanker(query, 0).Rank(topics);
  // The sums are title score, bonus and content score. The second topic has two occurrences
  // against one, hence twice the content score.
  ExpectScores(topics, {{1.0, 2.0 + 1.0 + 1.0}, {2.0, 0.0 + 1.0 + 2.0}});
}

TEST(RankerTest, TitleOnlySearchBoostsTitlesAndDropsTheBonus) {
  const CSQKeywordInfoArr query = ParsedQuery(u"print", kTitlesOnly);
  CSRTopicInfoArr topics =
      TopicSet(query, {{u"Print", u"a.htm", {{1}}}, {u"Other", u"b.htm", {{1, 2}}}}, 10);
  CSRRanker(query, kTitlesOnly).Rank(topics);
  // The title score of 2 is multiplied by 1.5, and neither topic gets the bonus.
  ExpectScores(topics, {{1.0, 3.0 + 1.0}, {2.0, 2.0}});
}

// A group found in every topic weighs log10(1) = 0: no topic has a positive
// content score, so ranks come from titles and the bonus alone.
TEST(RankerTest, GroupInEveryTopicHasNoWeight) {
  const CSQKeywordInfoArr query = ParsedQuery(u"print");
  CSRTopicInfoArr topics =
      TopicSet(query, {{u"Print", u"a.htm", {{1}}}, {u"Other", u"b.htm", {{1, 2}}}}, 2);
  CSRRanker ranker(query, 0);
  ranker.Rank(topics);
  EXPECT_EQ(ranker.GetGroupWeights(), (std::vector<double>{0.0}));
  ExpectScores(topics, {{0.0, 3.0}, {0.0, 1.0}});
}

TEST(RankerTest, WithoutCollectionSizeEveryIdfIsOne) {
  const CSQKeywordInfoArr query = ParsedQuery(u"alpha beta");
  CSRTopicInfoArr topics = TopicSet(query, {{u"T1", u"t1.htm", {{1}, {2, 3, 4}}}}, 0);
  CSRRanker ranker(query, 0);
  ranker.Rank(topics);
  // With an idf of 1 the weights are the plain shares 1/4 and 3/4. The raw score of 0.25 + 3 *
  // 0.75 = 2.5 is the best of the set, so it is scaled to 2.
  EXPECT_EQ(ranker.GetGroupWeights(), (std::vector<double>{0.25, 0.75}));
  ExpectScores(topics, {{2.0, 3.0}});
}

// A document frequency above N gives a negative weight; only a positive best
// score is scaled.
TEST(RankerTest, NegativeScoresAreNotScaled) {
  const CSQKeywordInfoArr query = ParsedQuery(u"print");
  CSRTopicInfoArr topics =
      TopicSet(query, {{u"Other", u"a.htm", {{1}}}, {u"Other", u"b.htm", {{1}}}}, 1);
  CSRRanker(query, 0).Rank(topics);
  const double unscaled = std::log10(0.5);
  // Two topics hold the word while N is 1, so the weight is log10(1 / 2), about -0.30. The
  // negative score stays visible in contentScore but is not added to the rank, which is the bonus
  // of 1 alone.
  ExpectScores(topics, {{unscaled, 1.0}, {unscaled, 1.0}});
}

TEST(RankerTest, WorkedEvaluationExampleGetsTheInOrderBonus) {
  const CSQKeywordInfoArr query = ParsedQuery(u"print \"page setup\" margins");
  CSRTopicInfoArr topics = TopicSet(query, {{u"Print page setup margins", u"topic.htm",
                                             {{3}, {10, 40}, {11}, {12, 50}}}},
                                    5);
  CSRRanker(query, 0).Rank(topics);
  const CSRTopicInfo topic = TopicAt(topics, 0);
  EXPECT_TRUE(topic.occurrences.empty());
  EXPECT_NEAR(topic.rank, 2.0 + 1.0 + 2.0, kTolerance);
}

TEST(RankerTest, OneRankerRanksASecondSetLikeAFreshOne) {
  const CSQKeywordInfoArr query = ParsedQuery(u"alpha beta");
  const std::vector<TopicRow> rows = {{u"Alpha", u"t1.htm", {{1}, {9}}}, {u"T2", u"t2.htm", {{1, 2}, {}}}};
  CSRTopicInfoArr first = TopicSet(query, rows, 10);
  CSRTopicInfoArr second = TopicSet(query, rows, 10);
  CSRTopicInfoArr fresh = TopicSet(query, rows, 10);
  CSRRanker reused(query, 0);
  reused.Rank(first);
  reused.Rank(second);
  CSRRanker(query, 0).Rank(fresh);
  for (int32_t i = 0; i < fresh.GetCount(); ++i) {
    EXPECT_DOUBLE_EQ(TopicAt(second, i).rank, TopicAt(fresh, i).rank);
    EXPECT_DOUBLE_EQ(TopicAt(second, i).contentScore, TopicAt(fresh, i).contentScore);
  }
  // One set gives 1 + 2 and 1. Totals carried over from the first call would be 6 and 2.
  EXPECT_EQ(reused.GetGroupTotals(), (std::vector<int32_t>{3, 1}));
}

TEST(RankerTest, ReadsPositionsOnlyForPhrasesAndTheOrderOfSeveralGroups) {
  struct Case {
    std::u16string query;
    uint32_t flags;
    bool reads;
  };
  // Phrases need positions to find adjacent words, whatever the flags. Several groups need them
  // for the order bonus, which a title-only search drops, and a single group is in order anyway.
  const std::vector<Case> cases = {
      {u"print", 0, false},
      {u"print", kTitlesOnly, false},
      {u"alpha beta", 0, true},
      {u"alpha beta", kTitlesOnly, false},
      {u"\"page setup\"", 0, true},
      {u"\"page setup\"", kTitlesOnly, true},
  };
  for (const Case& c : cases) {
    const CSQKeywordInfoArr query = ParsedQuery(c.query, c.flags);
    EXPECT_EQ(CSRRanker(query, c.flags).ReadsPositions(), c.reads) << std::string(c.query.begin(), c.query.end());
  }
}

// A set filled without positions, for a ranker that does not read them, ranks
// exactly as one filled with them.
TEST(RankerTest, SetWithoutPositionsRanksTheSameWhereTheRankerReadsNone) {
  struct Case {
    std::u16string query;
    uint32_t flags;
  };
  const std::vector<TopicRow> rows = {{u"Alpha and beta", u"t1.htm", {{1, 7, 30}, {9}}},
                                      {u"Beta", u"t2.htm", {{}, {2, 3}}},
                                      {u"Other", u"t3.htm", {{4}, {}}},
                                      {u"Beta alpha", u"t4.htm", {{12}, {11}}}};
  for (const Case& c : std::vector<Case>{{u"alpha", 0}, {u"alpha beta", kTitlesOnly}, {u"alpha", kTitlesOnly}}) {
    const CSQKeywordInfoArr query = ParsedQuery(c.query, c.flags);
    // The comparison below holds just for rankers that read no positions, so a change in
    // ReadsPositions stops the test here.
    ASSERT_FALSE(CSRRanker(query, c.flags).ReadsPositions());
    CSRTopicInfoArr with = TopicSet(query, rows, 40);
    CSRTopicInfoArr without;
    // Set while the set is still empty, so that the topics added next are recorded with their
    // counts but without positions.
    without.KeepPositions(false);
    for (const TopicRow& row : rows) AddTopic(without, query.GetCount(), row.title, row.path, row.positions);
    without.SetTopicTotal(40);
    CSRRanker(query, c.flags).Rank(with);
    CSRRanker(query, c.flags).Rank(without);
    ASSERT_EQ(with.GetCount(), without.GetCount());
    for (int32_t i = 0; i < with.GetCount(); ++i) {
      EXPECT_EQ(TopicAt(with, i).rank, TopicAt(without, i).rank) << i;
      EXPECT_EQ(TopicAt(with, i).contentScore, TopicAt(without, i).contentScore) << i;
      EXPECT_TRUE(TopicAt(without, i).positionMap.empty());
    }
  }
}

}  // namespace

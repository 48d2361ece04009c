/*
 * Checks the evaluation that runs between recording keyword positions and ranking. A parsed query
 * gives keyword records, and the records of a quoted phrase or of synonyms share a group.
 * FindPhraseMatches must run first: it reduces the positions of a phrase's records to complete
 * runs and writes those to the topic's position map. CountGroups then adds up the counts per
 * group, maps the remaining positions and clears the occurrences, after which AllGroupsInOrder
 * reads the map.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/keyword_info_arr.h"
#include "query/syn_stop_handler.h"
#include "ranking/group_counter.h"
#include "ranking/group_order.h"
#include "ranking/phrase_matcher.h"
#include "ranking/topic_info_arr.h"
#include "support/temp_dir.h"
#include "list_file.h"
#include "topic_set_builder.h"

namespace {

using ranking_testing::AddTopic;
using ranking_testing::EnglishListFile;
using ranking_testing::GroupCountsText;
using ranking_testing::PositionMapText;
using ranking_testing::RecordPositions;
using ranking_testing::TopicAt;

constexpr uint32_t kEnglish = 1033;

// There is no handler and no flag, so a query yields just the words written in it.
CSQKeywordInfoArr ParsedQuery(const std::u16string& text) {
  CSQKeywordInfoArr query(nullptr, kEnglish, 0);
  query.Parse(text);
  return query;
}

TEST(EvaluationTest, WorkedExamplePhraseMatching) {
  const CSQKeywordInfoArr query = ParsedQuery(u"print \"page setup\" margins");
  CSRTopicInfoArr topics;
  // Print is group 0, the records page and setup share group 1, and margins is group 2.
  AddTopic(topics, query.GetCount(), u"Topic", u"topic.htm", {{3}, {10, 40}, {11}, {12, 50}});

  FindPhraseMatches(query, topics);
  const CSRTopicInfo matched = TopicAt(topics, 0);
  ASSERT_EQ(matched.occurrences.size(), 4u);
  // With page at 10 and 40 and setup at 11, 10-11 is a full run and 40 has no 41, so one match
  // remains. It is stored with the phrase's first record, and the second is set to 0 so that
  // summing the group does not count the match twice.
  EXPECT_EQ(matched.occurrences[1].count, 1);
  EXPECT_TRUE(matched.occurrences[1].positions.empty());
  EXPECT_EQ(matched.occurrences[2].count, 0);
  EXPECT_TRUE(matched.occurrences[2].positions.empty());
  EXPECT_EQ(matched.occurrences[0].positions, (RecordPositions{3}));
  EXPECT_EQ(PositionMapText(matched), "10:1 11:1");

  CountGroups(query, topics);
  const CSRTopicInfo counted = TopicAt(topics, 0);
  EXPECT_EQ(GroupCountsText(counted), "1 1 2");
  EXPECT_EQ(PositionMapText(counted), "3:0 10:1 11:1 12:2 50:2");
  EXPECT_TRUE(counted.occurrences.empty());
  int32_t chains = -1;
  // By position the groups read 0, 1, 1, 2, 2. A repeated group does not break the sequence, so
  // this is one chain.
  EXPECT_TRUE(AllGroupsInOrder(counted, query.GetLastGroup(), chains));
  EXPECT_EQ(chains, 1);
}

TEST(EvaluationTest, QueryWithoutPhrasesIsLeftAloneByPhraseMatching) {
  const CSQKeywordInfoArr query = ParsedQuery(u"alpha beta");
  CSRTopicInfoArr topics;
  AddTopic(topics, query.GetCount(), u"Topic", u"topic.htm", {{4, 2}, {3}}, true);
  FindPhraseMatches(query, topics);
  const CSRTopicInfo topic = TopicAt(topics, 0);
  // Title words count eightfold: two positions give 16 and one gives 8. The positions stay as
  // given, 4 before 2, because phrase matching does not sort records outside a phrase.
  EXPECT_EQ(topic.occurrences[0].count, 16);
  EXPECT_EQ(topic.occurrences[0].positions, (RecordPositions{4, 2}));
  EXPECT_EQ(topic.occurrences[1].count, 8);
  EXPECT_TRUE(topic.positionMap.empty());
}

struct EvaluationCase {
  const char* name;
  std::u16string query;
  std::vector<RecordPositions> positions;  // per keyword record
  std::string groupCounts;
  std::string positionMap;
  // True for a query of one group even when its phrase has no match; such a query reports 0
  // chains.
  bool inOrder;
  // Runs from group 0 through the last group in position order: 0, 1, 1, 2 gives one, while 0, 2,
  // 1, 2 gives none because 2 comes before 1.
  int32_t chains;
};

TEST(EvaluationTest, GroupCountsPositionsAndOrder) {
  const EvaluationCase cases[] = {
      {"words on their own in order", u"a b", {{1}, {2}}, "1 1", "1:0 2:1", true, 1},
      {"groups by position 1, 0, 2", u"a b c", {{5}, {1}, {9}}, "1 1 1", "1:1 5:0 9:2", false, 0},
      {"other words between groups do not matter", u"a b", {{1}, {90}}, "1 1", "1:0 90:1", true, 1},
      {"repeat of a group keeps the chain", u"a b c", {{1}, {2, 3}, {4}}, "1 2 1", "1:0 2:1 3:1 4:2", true, 1},
      {"0, 2, 1, 2 breaks the chain", u"a b c", {{1}, {3}, {2, 4}}, "1 1 2", "1:0 2:2 3:1 4:2", false, 0},
      {"chain resumes at a later group 0", u"a b c", {{1, 10}, {3, 11}, {2, 4, 12}}, "2 2 3",
       "1:0 2:2 3:1 4:2 10:0 11:1 12:2", true, 1},
      {"two chains", u"a b", {{1, 5}, {2, 6}}, "2 2", "1:0 2:1 5:0 6:1", true, 2},
      {"a b a b for phrase a b", u"\"a b\"", {{1, 3}, {2, 4}}, "2", "1:0 2:0 3:0 4:0", true, 0},
      {"phrase words never adjacent", u"\"a b\"", {{5}, {3}}, "0", "", true, 0},
      {"phrase first word missing", u"\"a b\"", {{}, {4}}, "0", "", true, 0},
      {"three-word phrase lacking its third word", u"\"a b c\"", {{5}, {6}, {20}}, "0", "", true, 0},
      {"three-word phrase", u"\"a b c\"", {{5, 30}, {6, 31}, {7, 40}}, "1", "5:0 6:0 7:0", true, 0},
      {"phrase as the last group", u"x \"a b\"", {{1}, {4}, {5}}, "1 1", "1:0 4:1 5:1", true, 1},
      {"phrase at position 0", u"\"a b\"", {{0}, {1}}, "1", "0:0 1:0", true, 0},
      {"position 0 takes no arbitrary next word", u"x \"a b\"", {{9}, {0}, {5}}, "1 0", "9:0", false, 0},
      {"a word shared by two records keeps the later group", u"a a", {{3}, {3}}, "1 1", "3:1", false, 0},
  };
  for (const EvaluationCase& c : cases) {
    const CSQKeywordInfoArr query = ParsedQuery(c.query);
    CSRTopicInfoArr topics;
    AddTopic(topics, query.GetCount(), u"Topic", u"topic.htm", c.positions);
    ASSERT_EQ(topics.GetCount(), 1) << c.name;
    FindPhraseMatches(query, topics);
    CountGroups(query, topics);
    const CSRTopicInfo topic = TopicAt(topics, 0);
    EXPECT_EQ(GroupCountsText(topic), c.groupCounts) << c.name;
    EXPECT_EQ(PositionMapText(topic), c.positionMap) << c.name;
    // Starts at a value no case expects, so an expected 0 shows that the call has written the
    // result.
    int32_t chains = -1;
    EXPECT_EQ(AllGroupsInOrder(topic, query.GetLastGroup(), chains), c.inOrder) << c.name;
    EXPECT_EQ(chains, c.chains) << c.name;
  }
}

TEST(EvaluationTest, EveryTopicOfTheSetIsEvaluated) {
  const CSQKeywordInfoArr query = ParsedQuery(u"\"a b\"");
  CSRTopicInfoArr topics;
  AddTopic(topics, query.GetCount(), u"One", u"one.htm", {{1}, {2}});
  AddTopic(topics, query.GetCount(), u"Two", u"two.htm", {{1}, {3}});
  FindPhraseMatches(query, topics);
  CountGroups(query, topics);
  EXPECT_EQ(GroupCountsText(TopicAt(topics, 0)), "1");
  EXPECT_EQ(GroupCountsText(TopicAt(topics, 1)), "0");
}

TEST(EvaluationTest, SynonymsOfOneGroupAddUp) {
  const testing_support::TempDir dir;
  CSynStopHandler handler;
  ASSERT_TRUE(handler.Load(
      kEnglish,
      dir.Write("synonyms.xml", EnglishListFile("<syn><word>car</word><word>auto</word></syn>")).string()));
  constexpr uint32_t kSynonyms = 0x08;
  CSQKeywordInfoArr query(&handler, kEnglish, kSynonyms);
  ASSERT_TRUE(query.Parse(u"car"));
  // With the synonym flag set, the list adds auto as a second record beside car.
  ASSERT_EQ(query.GetCount(), 2);
  CSRTopicInfoArr topics;
  AddTopic(topics, query.GetCount(), u"Topic", u"topic.htm", {{1, 7}, {3, 4, 9}});
  FindPhraseMatches(query, topics);
  CountGroups(query, topics);
  // Both records belong to one group, so 2 and 3 occurrences add up to 5.
  EXPECT_EQ(GroupCountsText(TopicAt(topics, 0)), "5");
}

}  // namespace

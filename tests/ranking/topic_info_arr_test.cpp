// The topic set: order and identity by path, and what recording a keyword's
// occurrences does to a topic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

CSRTopicInfo Topic(const std::string& path, const std::string& title = "T") {
  CSRTopicInfo topic;
  topic.path = Utf8ToUtf16(path);
  topic.title = Utf8ToUtf16(title);
  return topic;
}

// Joins the paths in stored order, so one string comparison checks order, spelling and number of
// topics.
std::string Paths(const CSRTopicInfoArr& set) {
  std::string paths;
  for (const CSRTopicInfo& topic : set.Topics()) paths += (paths.empty() ? "" : " ") + Utf16ToUtf8(topic.path);
  return paths;
}

// Paths are compared without regard to case and kept ascending. An equal path takes over the old
// element's place with its new spelling, so html/a.htm and HTML/A.htm leave one topic;
// AddOrReplace returns true for that as well.
TEST(TopicSet, KeepsPathOrderAndReplacesEqualPathsInPlace) {
  struct Case {
    std::vector<std::string> added;
    std::string expected;
  };
  for (const Case& c : {Case{{"c.htm", "a.htm", "b.htm"}, "a.htm b.htm c.htm"},
                        Case{{"c.htm", "a.htm", "b.htm", "z.htm"}, "a.htm b.htm c.htm z.htm"},
                        Case{{"html/a.htm", "b.htm", "HTML/A.htm"}, "b.htm HTML/A.htm"},
                        Case{{"B.htm", "a.htm", "c.htm"}, "a.htm B.htm c.htm"},
                        // '_' sorts after the upper-case letters but before the lower-case ones they fold to.
                        Case{{"_x.htm", "Y.htm"}, "_x.htm Y.htm"}}) {
    CSRTopicInfoArr set;
    for (const std::string& path : c.added) EXPECT_TRUE(set.AddOrReplace(Topic(path)));
    EXPECT_EQ(Paths(set), c.expected);
  }
}

// Replacing is not merging: title and rank both come from the new record, and the lookup finds it
// under a third spelling.
TEST(TopicSet, ReplacementTakesTheWholeRecord) {
  CSRTopicInfoArr set;
  set.AddOrReplace(Topic("html/a.htm", "old"));
  CSRTopicInfo replacement = Topic("HTML/A.htm", "new");
  replacement.rank = 2.5;
  set.AddOrReplace(replacement);
  ASSERT_EQ(set.GetCount(), 1);
  CSRTopicInfo out;
  ASSERT_TRUE(set.Lookup(u"Html/a.HTM", out));
  EXPECT_EQ(out.title, u"new");
  EXPECT_EQ(out.rank, 2.5);
}

TEST(TopicSet, IndexAndPathAccessOutsideTheSet) {
  CSRTopicInfoArr set;
  // A failed lookup must leave the caller's value alone, so the 7 is expected to survive the
  // misses.
  int32_t index = 7;
  CSRTopicInfo out;
  EXPECT_FALSE(set.FindByPath(u"a.htm", index));
  set.AddOrReplace(Topic("a.htm"));
  EXPECT_FALSE(set.FindByPath(u"", index));
  EXPECT_FALSE(set.Lookup(u"b.htm", out));
  EXPECT_EQ(index, 7);
  EXPECT_FALSE(set.GetAt(-1, out));
  EXPECT_FALSE(set.GetAt(1, out));
  // With one topic, index 1 is already outside, and SetAt does not append.
  EXPECT_FALSE(set.SetAt(1, Topic("x.htm")));
  EXPECT_TRUE(set.GetAt(0, out));
  EXPECT_EQ(out.path, u"a.htm");
}

TEST(TopicSet, LookupsStillAnswerAfterSetAtBreaksTheOrder) {
  CSRTopicInfoArr set;
  for (const char* path : {"a.htm", "b.htm", "c.htm"}) set.AddOrReplace(Topic(path));
  // SetAt stores at the index without moving anything, so the set is now z, b, c. A plain binary
  // search for z.htm would go right from b.htm and miss index 0; the lookup must still find it.
  ASSERT_TRUE(set.SetAt(0, Topic("z.htm")));
  int32_t index = -1;
  ASSERT_TRUE(set.FindByPath(u"Z.HTM", index));
  EXPECT_EQ(index, 0);
  set.AddOrReplace(Topic("bb.htm"));
  // Inserted before the first element that does not sort below it, as a scan finds it.
  EXPECT_EQ(Paths(set), "bb.htm z.htm b.htm c.htm");
}

TEST(TopicSet, GetOccurrencesReplacesTheList) {
  CSRTopicInfoArr set;
  const std::vector<uint16_t> deltas = {4};
  // After title and path come the keyword's index, the number of keywords, whether it is a title
  // word, and the position deltas.
  set.RecordKeywordOccurrences(u"T", u"a.htm", 0, 2, false, deltas);
  std::vector<KEYWORD_OCC_INFO> occurrences(5);
  set.GetOccurrences(0, occurrences);
  ASSERT_EQ(occurrences.size(), 2u);
  EXPECT_EQ(occurrences[0].positions, (std::vector<uint16_t>{4}));
}

TEST(TopicSet, RecordingOccurrences) {
  struct Case {
    const char* label;
    bool titleWord;
    // Each value is the distance from the previous position, starting from 0, and sums wrap at 16
    // bits: 3, 0, 4 gives 3, 3, 7, and 65535 followed by 2 gives 1.
    std::vector<uint16_t> deltas;
    // One per delta, or eight for a title word, so three deltas give 24.
    int32_t count;
    std::vector<uint16_t> positions;
  };
  for (const Case& c : {Case{"body", false, {3, 0, 4}, 3, {3, 3, 7}},
                        Case{"title word", true, {1, 1, 1}, 24, {1, 2, 3}},
                        Case{"wrap", false, {65535, 2}, 2, {65535, 1}},
                        Case{"sum of 65536", false, {65000, 536}, 2, {65000, 0}},
                        Case{"no locations", false, {}, 0, {}}}) {
    CSRTopicInfoArr set;
    set.RecordKeywordOccurrences(u"Title", u"a.htm", 1, 3, c.titleWord, c.deltas);
    // The topic is added even for an empty delta list, with a count of 0.
    ASSERT_EQ(set.GetCount(), 1) << c.label;
    const CSRTopicInfo& topic = set.Topics()[0];
    ASSERT_EQ(topic.occurrences.size(), 3u) << c.label;
    EXPECT_EQ(topic.occurrences[1].count, c.count) << c.label;
    EXPECT_EQ(topic.occurrences[1].positions, c.positions) << c.label;
    EXPECT_EQ(topic.occurrences[0].count, 0) << c.label;
  }
}

TEST(TopicSet, RecordingAddsToWhatOtherListsRecorded) {
  CSRTopicInfoArr set;
  const std::vector<uint16_t> first = {2, 3};
  const std::vector<uint16_t> second = {10};
  set.RecordKeywordOccurrences(u"Old", u"html/a.htm", 0, 2, false, first);
  set.RecordKeywordOccurrences(u"New", u"HTML/A.htm", 0, 2, true, second);
  set.RecordKeywordOccurrences(u"New", u"HTML/A.htm", 1, 2, false, second);
  ASSERT_EQ(set.GetCount(), 1);
  const CSRTopicInfo& topic = set.Topics()[0];
  EXPECT_EQ(topic.title, u"New");
  EXPECT_EQ(topic.path, u"HTML/A.htm");
  EXPECT_EQ(topic.occurrences[0].count, 2 + 8);
  // Deltas start again from 0 with each recording: 2 and 2 + 3 from the first list, then 10, not
  // 15.
  EXPECT_EQ(topic.occurrences[0].positions, (std::vector<uint16_t>{2, 5, 10}));
  EXPECT_EQ(topic.occurrences[1].count, 1);
}

// Recordings arrive in an order that is not that of the paths. When the set is read they are
// merged with the topic added earlier and sorted character by character, so t10.htm comes before
// t2.htm.
TEST(TopicSet, RecordingInTopicNumberOrderGivesPathOrder) {
  CSRTopicInfoArr set;
  set.AddOrReplace(Topic("m.htm"));
  const std::vector<uint16_t> deltas = {1};
  for (const char16_t* path : {u"t2.htm", u"t10.htm", u"M.HTM", u"T2.HTM", u"a.htm", u"t1.htm"}) {
    set.RecordKeywordOccurrences(u"T", path, 0, 1, false, deltas);
  }
  EXPECT_EQ(Paths(set), "a.htm M.HTM t1.htm t10.htm T2.HTM");
  int32_t index = -1;
  ASSERT_TRUE(set.FindByPath(u"t2.htm", index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(set.Topics()[4].occurrences[0].count, 2);
  EXPECT_EQ(set.Topics()[1].occurrences[0].count, 1);
}

TEST(TopicSet, WithoutPathOrderTopicsStayInRecordingOrderAndAreStillFound) {
  CSRTopicInfoArr set;
  set.AddOrReplace(Topic("m.htm"));
  const std::vector<uint16_t> deltas = {1};
  for (const char16_t* path : {u"t2.htm", u"t10.htm", u"M.HTM", u"a.htm", u"T2.HTM"}) {
    set.RecordKeywordOccurrences(u"T", path, 0, 1, false, deltas);
  }
  // Called after recording and before the set is read, so the merge leaves the order alone: m.htm
  // keeps its first place, repeats join their first recording, and new topics follow as they came.
  // Lookups can then no longer rely on sorted paths.
  set.ForgoPathOrder();
  EXPECT_FALSE(set.OrderedByPath());
  EXPECT_EQ(Paths(set), "M.HTM T2.HTM t10.htm a.htm");
  int32_t index = -1;
  ASSERT_TRUE(set.FindByPath(u"A.htm", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(set.Topics()[1].occurrences[0].count, 2);
}

TEST(TopicSet, TopicKnownByItsNumberIsRecordedWithoutItsStrings) {
  CSRTopicInfoArr set;
  const std::vector<uint16_t> deltas = {2};
  // False tells the caller that the number is unknown and nothing was recorded, so the strings
  // have to be supplied.
  EXPECT_FALSE(set.RecordKnownTopic(5, 0, 2, false, deltas));
  std::u16string title = u"A title long enough to live on the heap";
  std::u16string path = u"html/a/path/long/enough/for/the/heap.htm";
  set.RecordKeywordOccurrences(5, std::move(title), std::move(path), 0, 2, false, deltas);
  EXPECT_TRUE(set.RecordKnownTopic(5, 1, 2, true, deltas));
  EXPECT_FALSE(set.RecordKnownTopic(6, 1, 2, true, deltas));
  // Reading the set from here on merges the recordings, which is why number 5 is no longer known
  // at the end.
  ASSERT_EQ(set.GetCount(), 1);
  const CSRTopicInfo& topic = set.Topics()[0];
  EXPECT_EQ(topic.title, u"A title long enough to live on the heap");
  EXPECT_EQ(topic.occurrences[0].count, 1);
  EXPECT_EQ(topic.occurrences[1].count, 8);
  // Once merged, the set asks for the strings again.
  EXPECT_FALSE(set.RecordKnownTopic(5, 1, 2, true, deltas));
}

TEST(TopicSet, RecordingSkipsTopicsWithoutTitleOrPath) {
  CSRTopicInfoArr set;
  const std::vector<uint16_t> deltas = {1};
  set.RecordKeywordOccurrences(u"", u"a.htm", 0, 1, false, deltas);
  set.RecordKeywordOccurrences(u"T", u"", 0, 1, false, deltas);
  // Index 1 is out of range when the query has one keyword.
  set.RecordKeywordOccurrences(u"T", u"a.htm", 1, 1, false, deltas);
  EXPECT_EQ(set.GetCount(), 0);
}

TEST(TopicInfo, RecordPositionsLetsTheLastGroupWin) {
  CSRTopicInfo topic;
  topic.RecordPositions({1, 2}, 0);
  // Position 2 is in both calls and moves to group 1, leaving three entries rather than four.
  topic.RecordPositions({2, 3}, 1);
  EXPECT_EQ(topic.positionMap.size(), 3u);
  EXPECT_EQ(topic.positionMap.at(1), 0u);
  EXPECT_EQ(topic.positionMap.at(2), 1u);
  CSRTopicInfo copy;
  copy.positionMap[9] = 9;
  // Assignment replaces the map instead of adding to it, so the entry for 9 is gone.
  copy = topic;
  EXPECT_EQ(copy.positionMap, topic.positionMap);
}

TEST(TopicSet, ClearEmptiesTheSet) {
  CSRTopicInfoArr set;
  set.AddOrReplace(Topic("a.htm"));
  set.SetTopicTotal(12);
  set.Clear();
  EXPECT_EQ(set.GetCount(), 0);
  // The total describes the collection, not the topics held here, so clearing keeps it.
  EXPECT_EQ(set.GetTopicTotal(), 12);
}

}  // namespace

// Filling a topic set through RecordKeywordOccurrences, which merges new topics in
// batches, against the plain way: copy the topic out by path, change it, and put it
// back with one ordered insertion per new topic. Random paths that differ in letter
// case only, random keyword records and locations, with reads and SetAt between
// the recordings.
#include <gtest/gtest.h>

#include <deque>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"

namespace {

// The topic set as one insertion at a time keeps it: linear lookups by path
// ignoring case, a new topic inserted before the first path not less than its own.
class OneByOneTopicSet {
 public:
  void Record(const std::u16string& title, const std::u16string& path, int32_t keywordIndex,
              int32_t keywordCount, bool titleWord, const std::vector<uint16_t>& deltas) {
    if (title.empty() || path.empty()) return;
    CSRTopicInfo topic;
    const int32_t found = Find(path);
    if (found >= 0) topic = topics[static_cast<size_t>(found)];
    topic.title = title;
    topic.path = path;
    while (topic.occurrences.size() < static_cast<size_t>(keywordCount)) topic.occurrences.emplace_back();
    KEYWORD_OCC_INFO& occurrence = topic.occurrences[static_cast<size_t>(keywordIndex)];
    occurrence.count += static_cast<int32_t>(deltas.size()) * (titleWord ? 8 : 1);
    uint16_t position = 0;
    for (const uint16_t delta : deltas) {
      position = static_cast<uint16_t>(position + delta);
      occurrence.positions.push_back(position);
    }
    if (found >= 0) {
      topics[static_cast<size_t>(found)] = topic;
      return;
    }
    size_t at = 0;
    while (at < topics.size() && platform::CompareNoCase(topics[at].path, path) < 0) ++at;
    topics.insert(topics.begin() + static_cast<std::ptrdiff_t>(at), topic);
  }

  int32_t Find(const std::u16string& path) const {
    for (size_t i = 0; i < topics.size(); ++i) {
      if (platform::EqualsNoCase(topics[i].path, path)) return static_cast<int32_t>(i);
    }
    return -1;
  }

  std::vector<CSRTopicInfo> topics;
};

// Paths from a small stem pool, so that many are equal ignoring case; the
// characters include those between the upper- and the lower-case letters.
std::u16string RandomPath(std::mt19937& random) {
  static const char16_t* const kStems[] = {u"a.htm", u"b.htm", u"ab.htm", u"a_b.htm", u"a[b.htm", u"html/x.htm",
                                           u"html/x.html", u"z.htm", u"", u"\u00e9t\u00e9.htm", u"A`c.htm"};
  std::u16string path = kStems[random() % std::size(kStems)];
  if (random() % 4 == 0) path += std::u16string(1, static_cast<char16_t>(u'0' + random() % 10));
  for (char16_t& c : path) {
    if (c >= u'a' && c <= u'z' && random() % 3 == 0) c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return path;
}

// The number a reader would give this title and path: one number per pair, so
// that pairs with paths equal but for case (and the same path under two titles)
// get numbers of their own. Now and then a number beyond those a set remembers.
uint64_t NumberOf(std::map<std::pair<std::u16string, std::u16string>, uint64_t>& numbers,
                  const std::u16string& title, const std::u16string& path) {
  const auto [entry, added] = numbers.try_emplace({title, path}, 0);
  if (added) entry->second = numbers.size() % 7 == 0 ? (uint64_t{1} << 40) + numbers.size() : numbers.size() * 3;
  return entry->second;
}

void ExpectSameSets(const CSRTopicInfoArr& set, const OneByOneTopicSet& expected) {
  const std::deque<CSRTopicInfo>& topics = set.Topics();
  ASSERT_EQ(topics.size(), expected.topics.size());
  for (size_t i = 0; i < topics.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "element " << i);
    EXPECT_EQ(topics[i].path, expected.topics[i].path);
    EXPECT_EQ(topics[i].title, expected.topics[i].title);
    ASSERT_EQ(topics[i].occurrences.size(), expected.topics[i].occurrences.size());
    for (size_t k = 0; k < topics[i].occurrences.size(); ++k) {
      EXPECT_EQ(topics[i].occurrences[k].count, expected.topics[i].occurrences[k].count);
      EXPECT_EQ(topics[i].occurrences[k].positions, expected.topics[i].occurrences[k].positions);
    }
  }
}

TEST(TopicSetFilling, SameAsOneInsertionAtATime) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    CSRTopicInfoArr set;
    OneByOneTopicSet expected;
    std::map<std::pair<std::u16string, std::u16string>, uint64_t> numbers;
    const auto keywordCount = static_cast<int32_t>(1 + random() % 4);
    const int recordings = static_cast<int>(random() % 60);
    for (int r = 0; r < recordings; ++r) {
      const std::u16string path = RandomPath(random);
      const std::u16string title = random() % 10 == 0 ? u"" : u"T" + std::u16string(1, static_cast<char16_t>(u'a' + random() % 3));
      const auto keywordIndex = static_cast<int32_t>(random() % keywordCount);
      const bool titleWord = random() % 5 == 0;
      std::vector<uint16_t> deltas(random() % 4);
      for (uint16_t& delta : deltas) {
        delta = static_cast<uint16_t>(random() % 3 == 0 ? 65000 + random() % 600 : random() % 9);
      }
      if (random() % 2 == 0) {
        set.RecordKeywordOccurrences(title, path, keywordIndex, keywordCount, titleWord, deltas);
      } else {
        set.RecordKeywordOccurrences(NumberOf(numbers, title, path), title, path, keywordIndex, keywordCount,
                                     titleWord, deltas);
      }
      expected.Record(title, path, keywordIndex, keywordCount, titleWord, deltas);
      // Reads between recordings merge what waits; now and then an element is given
      // another path through SetAt, as the interface allows, on both sides.
      switch (random() % 20) {
        case 0: ASSERT_EQ(set.GetCount(), static_cast<int32_t>(expected.topics.size())); break;
        case 1:
          if (!expected.topics.empty()) {
            const size_t at = random() % expected.topics.size();
            CSRTopicInfo changed = expected.topics[at];
            changed.path = RandomPath(random);
            if (changed.path.empty()) break;
            expected.topics[at] = changed;
            ASSERT_TRUE(set.SetAt(static_cast<int32_t>(at), changed));
          }
          break;
        default: break;
      }
    }
    ExpectSameSets(set, expected);
  }
}

}  // namespace

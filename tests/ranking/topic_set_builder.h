// Builds topic sets in memory, as the index reader would fill them, and prints the
// evaluation results of a topic compactly for table-driven tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ranking/topic_info_arr.h"

namespace ranking_testing {

// Word positions of one keyword record in one topic, ascending.
using RecordPositions = std::vector<uint16_t>;

// Adds one topic in which keyword record k of `keywordCount` occurs at
// `positions[k]` (body words, 1 count each; `titleWord` gives 8 each).
inline void AddTopic(CSRTopicInfoArr& topics, int32_t keywordCount, const std::u16string& title,
                     const std::u16string& path, const std::vector<RecordPositions>& positions,
                     bool titleWord = false) {
  for (size_t record = 0; record < positions.size(); ++record) {
    if (positions[record].empty()) continue;
    std::vector<uint16_t> deltas;
    uint16_t previous = 0;
    for (const uint16_t position : positions[record]) {
      deltas.push_back(static_cast<uint16_t>(position - previous));
      previous = position;
    }
    topics.RecordKeywordOccurrences(title, path, static_cast<int32_t>(record), keywordCount, titleWord,
                                    deltas);
  }
}

// "position:group" pairs in ascending position order, separated by spaces.
inline std::string PositionMapText(const CSRTopicInfo& topic) {
  const std::map<uint16_t, uint32_t> sorted(topic.positionMap.begin(), topic.positionMap.end());
  std::string text;
  for (const auto& [position, group] : sorted) {
    if (!text.empty()) text += ' ';
    text += std::to_string(position) + ':' + std::to_string(group);
  }
  return text;
}

// The group counts separated by spaces.
inline std::string GroupCountsText(const CSRTopicInfo& topic) {
  std::string text;
  for (const uint32_t count : topic.groupCounts) {
    if (!text.empty()) text += ' ';
    text += std::to_string(count);
  }
  return text;
}

inline CSRTopicInfo TopicAt(const CSRTopicInfoArr& topics, int32_t index) {
  CSRTopicInfo topic;
  topics.GetAt(index, topic);
  return topic;
}

}  // namespace ranking_testing

#include "ranking/group_counter.h"

#include <cstddef>
#include <vector>

#include "query/keyword_info_arr.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr int32_t kPhraseWordLimit = CSQKeywordInfoArr::kMaxPhraseWords;

// Reads the topic's occurrences while it fills the counts and the map, which are
// other members, then empties them.
void CountGroupsOfTopic(const CSQKeywordInfoArr& query, CSRTopicInfo& topic, bool mapPositions) {
  const std::vector<KEYWORD_OCC_INFO>& occurrences = topic.occurrences;
  const int32_t groupTotal = query.GetLastGroup() + 1;
  if (groupTotal > 0) topic.groupCounts.insert(topic.groupCounts.end(), static_cast<size_t>(groupTotal), 0u);
  for (size_t k = 0; k < occurrences.size(); ++k) {
    int32_t group = -1;
    int32_t code = -1;
    query.GetKeywordInfo(static_cast<int32_t>(k), group, code);
    if (group < 0 || group >= groupTotal) continue;
    const auto slot = static_cast<size_t>(group);
    // Counts wrap as 32-bit counters do rather than being clamped.
    const auto count = static_cast<uint32_t>(occurrences[k].count);
    if (code == -1) {
      if (mapPositions) topic.RecordPositions(occurrences[k].positions, static_cast<uint32_t>(group));
      topic.groupCounts[slot] += count;
    } else if (code % kPhraseWordLimit == 0) {
      topic.groupCounts[slot] += count;
    }
  }
  topic.occurrences.clear();
}

}  // namespace

void CountGroups(const CSQKeywordInfoArr& query, CSRTopicInfoArr& topics, bool mapPositions) {
  for (CSRTopicInfo& topic : topics.Elements()) CountGroupsOfTopic(query, topic, mapPositions);
}

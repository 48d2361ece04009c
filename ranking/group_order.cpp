/*
 * Tests query order by sorting a topic's mapped word positions and following their groups as a
 * small state machine, where `previous` is the last group matched, or -1 outside a chain.
 */
#include "ranking/group_order.h"

#include <algorithm>
#include <vector>

#include "ranking/topic_info.h"

namespace {

std::vector<uint16_t> SortedPositions(const CSRTopicInfo& topic) {
  std::vector<uint16_t> positions;
  positions.reserve(topic.positionMap.size());
  for (const auto& entry : topic.positionMap) positions.push_back(entry.first);
  std::sort(positions.begin(), positions.end());
  return positions;
}

}  // namespace

bool AllGroupsInOrder(const CSRTopicInfo& topic, int32_t lastGroup, int32_t& chains) {
  chains = 0;
  // 64-bit, so that neither a group value nor "previous + 1" can overflow.
  int64_t chainLength = 1;
  int64_t previous = -1;
  const int64_t fullLength = static_cast<int64_t>(lastGroup) + 1;
  for (const uint16_t position : SortedPositions(topic)) {
    const int64_t group = topic.positionMap.at(position);
    if (group == 0) {
      chainLength = 1;
      previous = 0;
    } else if (group == previous + 1) {
      ++chainLength;
      previous = group;
      if (chainLength == fullLength) ++chains;
    } else if (group != previous) {
      // With -1 only a group-0 position can start again: for `lastGroup` 2, groups 0 1 1 2 give
      // one chain, 0 2 1 2 none.
      previous = -1;
    }
  }
  return chains > 0 || lastGroup == 0;
}

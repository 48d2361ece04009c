/*
 * Overwrites the group of a position that an earlier call mapped.
 */
#include "ranking/topic_info.h"

void CSRTopicInfo::RecordPositions(const std::vector<uint16_t>& positions, uint32_t groupIndex) {
  for (const uint16_t position : positions) positionMap[position] = groupIndex;
}

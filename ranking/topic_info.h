// CSRTopicInfo: one search result (SR) topic.
//
// One topic of a CHM file's search: where it is, what it is called, and which
// keyword records occur in it where.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ranking/keyword_occ_info.h"

class CSRTopicInfo {
 public:
  // Word position -> keyword group index, filled by evaluation.
  std::unordered_map<uint16_t, uint32_t> positionMap;
  // As the index's topic tables give it; not lower-cased.
  std::u16string title;
  // The topic's path inside the CHM file; identifies the topic within its set.
  std::u16string path;
  double rank = 0.0;
  double contentScore = 0.0;
  // One count per keyword group.
  std::vector<uint32_t> groupCounts;
  // One entry per keyword record of the query, in keyword-array order.
  std::vector<KEYWORD_OCC_INFO> occurrences;

  // Maps every position to `groupIndex`; a later position of the same value wins.
  void RecordPositions(const std::vector<uint16_t>& positions, uint32_t groupIndex);
};

// The occurrences of one keyword record of a query in one topic.
#pragma once

#include <cstdint>
#include <vector>

struct KEYWORD_OCC_INFO {
  // Weighted number of occurrences: 1 per location in the topic's text, 8 per
  // location of a word the index marks as a title word.
  int32_t count = 0;
  // Word positions in the order the index lists them; 16-bit, so positions past
  // 65535 wrap around.
  std::vector<uint16_t> positions;
};

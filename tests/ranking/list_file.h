// A synonym and stop-word list file for ranking tests.
#pragma once

#include <string>

namespace ranking_testing {

// UTF-8 list file with a byte-order mark holding `listData` for English.
inline std::string EnglishListFile(const std::string& listData) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<synonym-list>\n  <lcid>1033</lcid>\n"
         "  <list-data>\n" +
         listData + "\n  </list-data>\n</synonym-list>\n";
}

}  // namespace ranking_testing

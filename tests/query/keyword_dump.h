// Canonical text of a parsed query for table-driven tests: one "word/group/phrase"
// item per keyword record, separated by single spaces, as UTF-8.
#pragma once

#include <string>

#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"

namespace query_testing {

inline std::string DumpKeywords(const CSQKeywordInfoArr& keywords) {
  std::string dump;
  for (int32_t i = 0; i < keywords.GetCount(); ++i) {
    int32_t group = -1;
    int32_t phrase = -1;
    keywords.GetKeywordInfo(i, group, phrase);
    if (!dump.empty()) dump += ' ';
    dump += platform::Utf16ToUtf8(keywords.GetWord(i)) + '/' + std::to_string(group) + '/' +
            std::to_string(phrase);
  }
  return dump;
}

}  // namespace query_testing

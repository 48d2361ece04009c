// One search over the whole search set.
#include "engine/chm_parser.h"
#include "query/keyword_info_arr.h"

bool CHMParser::Search(SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& results) {
  if (searchSet.empty()) return false;
  searchFlags = attributes.flags;
  CSQKeywordInfoArr keywords(synStopHandler.get(), chmInfo.lcid, searchFlags);
  keywords.Parse(attributes.queryText);
  for (const SEARCHSETINFO& element : searchSet) SearchChm(element, results, keywords, searchFlags);
  return !results.empty();
}

// Files contribute hits once the full-text index reader is in place; until then a
// search over a file finds nothing rather than anything made up.
void CHMParser::SearchChm(SEARCHSETINFO /*element*/, std::vector<RESULTS_SET>& /*results*/,
                          const CSQKeywordInfoArr& /*keywords*/, uint32_t /*flags*/) {}

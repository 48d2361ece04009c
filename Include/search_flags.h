// The search flags by name: one row for each SEARCH_* bit with the names it goes by
// outside the library. The tool's options, its reports and the viewer's query
// parameters all read this table, so that a flag cannot be spelt one way in one
// place and another way elsewhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "chmsearch.h"

struct SearchFlagName {
  uint32_t bit;               // one SEARCH_* bit
  std::string_view option;    // the tool's option, without its "--"
  std::string_view jsonName;  // the viewer's query parameter, and its name in the JSON it sends
  std::string_view label;     // the name reports list it under
  std::string_view summary;   // what the option does, as --help says it
};

// In bit order, which is the order every list of flags follows.
inline constexpr SearchFlagName kSearchFlagNames[] = {
    {SEARCH_PREFIX_MATCH, "prefix", "prefix", "prefix", "Match words beginning with each keyword"},
    {SEARCH_TITLES_ONLY, "titles-only", "titles", "titles-only", "Search topic titles only"},
    {SEARCH_STEMMING, "stem", "stemming", "stemming", "Match words with the same stem"},
    {SEARCH_SYNONYMS, "synonyms", "synonyms", "synonyms", "Expand words by the synonym list"},
    {SEARCH_STOP_WORDS, "stop-words", "stopwords", "stop-words", "Drop stop words from the query"},
};

inline constexpr uint32_t kAllSearchFlags =
    SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY | SEARCH_STEMMING | SEARCH_SYNONYMS | SEARCH_STOP_WORDS;
// The flags a single index lookup reads; synonyms and stop words belong to the
// query parser.
inline constexpr uint32_t kIndexLookupFlags = SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY | SEARCH_STEMMING;

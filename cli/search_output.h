// The forms of `chmsearch search`'s answer: a listing for people (coloured when
// asked), one JSON object, or tab-separated lines for scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/chmsearch.h"

namespace cli {

// What every form of the answer draws on.
struct SearchListing {
  std::string query;                        // the query text handed to the search
  uint32_t flags = 0;                       // SEARCH_* flags of the search
  const std::vector<RESULTS_SET>& results;  // the hits to print, best first, summarised
  size_t totalHits = 0;                     // hits of the search, those not printed included
  std::vector<std::string> queryWords;      // highlighted in summaries (QueryWords)
  bool color = false;                       // SGR colours in the plain listing
};

// Numbered hits: rank, topic title and CHM title; the URL and the summary
// (character references decoded) indented below; a line telling how many hits
// were left out and how to see them.
void PrintPlain(const SearchListing& listing);

// {"query", "flags", "totalHits", "results": [{"rank", "chmTitle", "topicTitle",
// "url", "summary"}, ...]}; summaries as cut; never coloured.
void PrintJson(const SearchListing& listing);

// One line per hit: rank, topic title, CHM title, URL, summary (character
// references decoded); no header line.
void PrintTsv(const SearchListing& listing);

// The rank as every form prints it: three decimals.
std::string FormatRank(double rank);

// A count with thousands separated by commas: "16,528".
std::string FormatCount(size_t count);

}  // namespace cli

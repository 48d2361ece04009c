#include "cli/search_output.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/sgr_style.h"
#include "cli/text_layout.h"
#include "cli/word_highlight.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

using platform::Utf16ToUtf8;

// Titles beyond this width would push the CHM title off most terminals; longer
// ones simply run on.
constexpr size_t kMaxTitleColumns = 48;

size_t TitleColumns(const SearchListing& listing) {
  size_t width = 0;
  for (size_t i = 0; i < listing.shown; ++i) {
    width = std::max(width, DisplayColumns(Utf16ToUtf8(listing.results[i].topicTitle)));
  }
  return std::min(width, kMaxTitleColumns);
}

void PrintPlainHit(const SearchListing& listing, size_t index, size_t titleColumns, const std::string& indent) {
  const RESULTS_SET& hit = listing.results[index];
  const bool prefixes = (listing.flags & SEARCH_PREFIX_MATCH) != 0;
  // Padding is worked out on the bare text: escape codes take no columns.
  const std::string number = PadRight(std::to_string(index + 1) + ".", indent.size() - 2);
  const std::string title = Utf16ToUtf8(hit.topicTitle);
  const std::string padding(titleColumns - std::min(titleColumns, DisplayColumns(title)), ' ');
  std::cout << number << "  " << Styled(FormatRank(hit.rank), TextRole::kRank, listing.color) << "  "
            << Styled(title, TextRole::kTopicTitle, listing.color) << padding << "  [" << Utf16ToUtf8(hit.chmTitle)
            << "]\n"
            << indent << Utf16ToUtf8(hit.url) << "\n";
  const std::string summary = OneLine(hit.summary);
  if (summary.empty()) return;
  std::cout << indent << HighlightQueryWords(summary, listing.queryWords, prefixes, listing.color) << "\n";
}

}  // namespace

std::string FormatRank(double rank) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", rank);
  return buffer;
}

void PrintPlain(const SearchListing& listing) {
  const size_t titleColumns = TitleColumns(listing);
  const std::string indent(4 + std::to_string(listing.shown).size(), ' ');
  for (size_t i = 0; i < listing.shown; ++i) PrintPlainHit(listing, i, titleColumns, indent);
  const size_t hidden = listing.results.size() - listing.shown;
  if (hidden > 0) std::cout << "(" << hidden << (hidden == 1 ? " more result" : " more results") << " not shown)\n";
}

void PrintJson(const SearchListing& listing) {
  nlohmann::ordered_json out;
  out["query"] = listing.query;
  out["flags"] = listing.flags;
  out["results"] = nlohmann::ordered_json::array();
  for (size_t i = 0; i < listing.shown; ++i) {
    const RESULTS_SET& hit = listing.results[i];
    out["results"].push_back({{"rank", hit.rank},
                              {"chmTitle", Utf16ToUtf8(hit.chmTitle)},
                              {"topicTitle", Utf16ToUtf8(hit.topicTitle)},
                              {"url", Utf16ToUtf8(hit.url)},
                              {"summary", Utf16ToUtf8(hit.summary)}});
  }
  std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void PrintTsv(const SearchListing& listing) {
  for (size_t i = 0; i < listing.shown; ++i) {
    const RESULTS_SET& hit = listing.results[i];
    std::cout << FormatRank(hit.rank) << "\t" << TsvField(Utf16ToUtf8(hit.topicTitle)) << "\t"
              << TsvField(Utf16ToUtf8(hit.chmTitle)) << "\t" << TsvField(Utf16ToUtf8(hit.url)) << "\t"
              << TsvField(Utf16ToUtf8(hit.summary)) << "\n";
  }
}

}  // namespace cli

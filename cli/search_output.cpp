/*
 * Prints a finished search as a listing for people, as JSON or as tab-separated lines, from one
 * SearchListing that it only reads. The plain form first measures the titles and the widest hit
 * number, then prints each hit against those widths and ends with the number of hits left out.
 * Colour and highlighting belong to the plain form alone.
 */
#include "cli/search_output.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/json_text.h"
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
  for (const RESULTS_SET& hit : listing.results) width = std::max(width, DisplayColumns(PrintableText(hit.topicTitle)));
  return std::min(width, kMaxTitleColumns);
}

void PrintPlainHit(const SearchListing& listing, size_t index, size_t titleColumns, const std::string& indent) {
  const RESULTS_SET& hit = listing.results[index];
  const bool prefixes = (listing.flags & SEARCH_PREFIX_MATCH) != 0;
  // Padding is worked out on the bare text: escape codes take no columns.
  const std::string number = PadRight(std::to_string(index + 1) + ".", indent.size() - 2);
  const std::string title = PrintableText(hit.topicTitle);
  // The inner minimum keeps the unsigned subtraction from wrapping: a title of 60 columns in a
  // 48-column field gets no padding, one of 40 gets 8.
  const std::string padding(titleColumns - std::min(titleColumns, DisplayColumns(title)), ' ');
  std::cout << number << "  " << Styled(FormatRank(hit.rank), TextRole::kRank, listing.color) << "  "
            << Styled(title, TextRole::kTopicTitle, listing.color) << padding << "  [" << PrintableText(hit.chmTitle)
            << "]\n"
            << indent << PrintableText(hit.url) << "\n";
  const std::string summary = OneLine(ReadableSummary(hit.summary));
  // A hit without a summary ends after its URL line, with no blank line in its place.
  if (summary.empty()) return;
  std::cout << indent << HighlightQueryWords(summary, listing.queryWords, prefixes, listing.color) << "\n";
}

// "… 1,234 more hits; -n 0 or --all shows all".
void PrintHiddenHits(size_t hidden) {
  if (hidden == 0) return;
  std::cout << "\u2026 " << FormatCount(hidden) << (hidden == 1 ? " more hit" : " more hits")
            << "; -n 0 or --all shows all\n";
}

}  // namespace

// Rounds to three decimals, so 0.12345 shows as 0.123. JSON output carries the unrounded rank
// instead.
std::string FormatRank(double rank) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", rank);
  return buffer;
}

std::string FormatCount(size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come form whole groups of three: 1234567 gets
    // one before the 2 and one before the 5. The test on i keeps 123 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

void PrintPlain(const SearchListing& listing) {
  const size_t titleColumns = TitleColumns(listing);
  // Room for the widest number, its dot and three spaces: with 20 results the indent is 6.
  // PrintPlainHit pads the number to two less and adds two spaces, so URLs and summaries start
  // right under the rank.
  const std::string indent(4 + std::to_string(listing.results.size()).size(), ' ');
  for (size_t i = 0; i < listing.results.size(); ++i) PrintPlainHit(listing, i, titleColumns, indent);
  // Of 1254 hits with 20 listed, 1234 are reported as hidden. The minimum keeps the difference
  // from wrapping should the list ever be longer than the total.
  PrintHiddenHits(listing.totalHits - std::min(listing.totalHits, listing.results.size()));
}

// The summary is written as the engine gave it, without the ReadableSummary step of the other two
// forms. totalHits lets a script see that the results were limited.
void PrintJson(const SearchListing& listing) {
  nlohmann::ordered_json out;
  out["query"] = listing.query;
  out["flags"] = listing.flags;
  out["totalHits"] = listing.totalHits;
  out["results"] = nlohmann::ordered_json::array();
  for (const RESULTS_SET& hit : listing.results) {
    out["results"].push_back({{"rank", hit.rank},
                              {"chmTitle", Utf16ToUtf8(hit.chmTitle)},
                              {"topicTitle", Utf16ToUtf8(hit.topicTitle)},
                              {"url", Utf16ToUtf8(hit.url)},
                              {"summary", Utf16ToUtf8(hit.summary)}});
  }
  std::cout << JsonText(out) << "\n";
}

// One line per hit, with no header and no note about hidden hits, so every line has the same five
// fields. Their order is relied on by scripts that cut columns by number, as the help example
// does.
void PrintTsv(const SearchListing& listing) {
  for (const RESULTS_SET& hit : listing.results) {
    std::cout << FormatRank(hit.rank) << "\t" << TsvField(hit.topicTitle) << "\t" << TsvField(hit.chmTitle) << "\t"
              << TsvField(hit.url) << "\t" << TsvField(ReadableSummary(hit.summary)) << "\n";
  }
}

}  // namespace cli

// `chmsearch search`: one ranked search over a help set.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "api/chmsearch_impl.h"
#include "cli/commands.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

using platform::Utf16ToUtf8;

uint32_t FlagsOf(const SearchOptions& options) {
  uint32_t flags = 0;
  if (options.prefix) flags |= SEARCH_PREFIX_MATCH;
  if (options.titlesOnly) flags |= SEARCH_TITLES_ONLY;
  if (options.stemming) flags |= SEARCH_STEMMING;
  if (options.synonyms) flags |= SEARCH_SYNONYMS;
  if (options.stopWords) flags |= SEARCH_STOP_WORDS;
  return flags;
}

// The shell has already taken away the quotes of «"page setup"»: an argument
// holding a space was one quoted phrase on the command line, so it becomes one
// again. Arguments with their own double quotes pass unchanged.
std::string QueryFromArguments(const std::vector<std::string>& words) {
  std::string query;
  for (const std::string& word : words) {
    if (!query.empty()) query += ' ';
    const bool phrase = word.find_first_of(" \t") != std::string::npos && word.find('"') == std::string::npos;
    query += phrase ? "\"" + word + "\"" : word;
  }
  return query;
}

// Summaries may hold line feeds (a summary cut by character count runs across the
// page's lines); a terminal listing shows each on one line.
std::string OneLine(const std::u16string& text) {
  std::u16string line = text;
  for (char16_t& c : line) {
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  }
  platform::CollapseSpaces(line);
  return Utf16ToUtf8(platform::Trim(line));
}

std::string FormatRank(double rank) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", rank);
  return buffer;
}

// Pads to `width` terminal columns, counting one column per code point.
std::string Pad(const std::string& text, size_t width) {
  size_t columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  return columns >= width ? text : text + std::string(width - columns, ' ');
}

void PrintText(const std::vector<RESULTS_SET>& results, size_t shown) {
  size_t titleWidth = 0;
  for (size_t i = 0; i < shown; ++i) {
    titleWidth = std::max(titleWidth, platform::Utf8ToUtf16(Utf16ToUtf8(results[i].topicTitle)).size());
  }
  titleWidth = std::min<size_t>(titleWidth, 48);
  const std::string indent(4 + std::to_string(shown).size(), ' ');
  for (size_t i = 0; i < shown; ++i) {
    const RESULTS_SET& r = results[i];
    const std::string number = std::to_string(i + 1) + ".";
    std::cout << Pad(number, indent.size() - 2) << "  " << FormatRank(r.rank) << "  "
              << Pad(Utf16ToUtf8(r.topicTitle), titleWidth) << "  [" << Utf16ToUtf8(r.chmTitle) << "]\n"
              << indent << Utf16ToUtf8(r.url) << "\n";
    const std::string summary = OneLine(r.summary);
    if (!summary.empty()) std::cout << indent << summary << "\n";
  }
  if (shown < results.size()) std::cout << "(" << results.size() - shown << " more results not shown)\n";
}

void PrintJson(const std::string& query, uint32_t flags, const std::vector<RESULTS_SET>& results,
               size_t shown) {
  nlohmann::ordered_json out;
  out["query"] = query;
  out["flags"] = flags;
  out["results"] = nlohmann::ordered_json::array();
  for (size_t i = 0; i < shown; ++i) {
    const RESULTS_SET& r = results[i];
    out["results"].push_back({{"rank", r.rank},
                              {"chmTitle", Utf16ToUtf8(r.chmTitle)},
                              {"topicTitle", Utf16ToUtf8(r.topicTitle)},
                              {"url", Utf16ToUtf8(r.url)},
                              {"summary", Utf16ToUtf8(r.summary)}});
  }
  std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace

int RunSearch(const SearchOptions& options) {
  CCHMSearchImpl search;
  CHMParser& engine = search.Engine();
  if (!OpenHelpSet(AbsolutePath(options.chmPath), engine)) return kExitUnusable;
  const CHM_INFO info = engine.GetChmInfo();
  engine.LoadSynonyms(info.lcid, CCHMSearchImpl::GetSynonymsPath());

  const std::string query = QueryFromArguments(options.query);
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = platform::Utf8ToUtf16(query);
  attributes.flags = FlagsOf(options);
  std::vector<RESULTS_SET> results;
  engine.Search(attributes, results);

  const size_t shown = options.limit > 0 ? std::min(results.size(), options.limit) : results.size();
  if (options.json) PrintJson(query, attributes.flags, results, shown);
  else if (results.empty()) std::cerr << "chmsearch: nothing found for " << query << "\n";
  else PrintText(results, shown);
  return results.empty() ? kExitNothingFound : kExitSuccess;
}

}  // namespace cli

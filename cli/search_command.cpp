// `chmsearch search`: one ranked search over a help set.
#include <unistd.h>

#include <iostream>

#include "cli/commands.h"
#include "cli/help_set_report.h"
#include "cli/progress_line.h"
#include "cli/query_words.h"
#include "cli/search_output.h"
#include "cli/synonyms_file.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

uint32_t FlagsOf(const SearchOptions& options) {
  uint32_t flags = 0;
  if (options.prefix) flags |= SEARCH_PREFIX_MATCH;
  if (options.titlesOnly) flags |= SEARCH_TITLES_ONLY;
  if (options.stemming) flags |= SEARCH_STEMMING;
  if (options.synonyms) flags |= SEARCH_SYNONYMS;
  if (options.stopWords) flags |= SEARCH_STOP_WORDS;
  return flags;
}

// Merge warnings and the members a search cannot use; false when none can be.
bool PrepareHelpSet(CHMParser& engine) {
  WarnAboutMergeNotes(engine);
  return CheckSearchable(ExamineHelpSet(engine));
}

std::vector<RESULTS_SET> RunEngineSearch(CHMParser& engine, const SEARCH_ATTRIBUTES& attributes) {
  ProgressLine progress(std::cerr, IsTerminal(STDERR_FILENO));
  engine.SetProgressObserver([&progress](const CHMParser::SearchProgress& step) { progress.Show(step); });
  std::vector<RESULTS_SET> results;
  engine.Search(attributes, results);
  engine.SetProgressObserver(nullptr);
  return results;
}

void PrintListing(const SearchListing& listing, const SearchOptions& options) {
  switch (options.format) {
    case OutputFormat::kJson:
      PrintJson(listing);
      return;
    case OutputFormat::kTsv:
      PrintTsv(listing);
      return;
    case OutputFormat::kPlain:
      PrintPlain(listing);
      return;
  }
}

}  // namespace

int RunSearch(const SearchOptions& options) {
  std::string synonymsPath;
  if (!ChooseSynonymsFile(options.synonymsFile, synonymsPath)) return kExitUnusable;
  CHMParser engine;
  if (!OpenHelpSet(AbsolutePath(options.chmPath), engine)) return kExitUnusable;
  if (!PrepareHelpSet(engine)) return kExitUnusable;
  engine.LoadSynonyms(engine.GetChmInfo().lcid, platform::Utf8ToUtf16(synonymsPath));

  const std::string query = QueryFromArguments(options.query);
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = platform::Utf8ToUtf16(query);
  attributes.flags = FlagsOf(options);
  const std::vector<RESULTS_SET> results = RunEngineSearch(engine, attributes);

  const SearchListing listing{
      .query = query,
      .flags = attributes.flags,
      .results = results,
      .shown = options.limit > 0 ? std::min(results.size(), options.limit) : results.size(),
      .queryWords = QueryWords(options.query),
      .color = options.format == OutputFormat::kPlain && ShouldColorStandardOutput(options.color),
  };
  // JSON tells of no hits with its empty list; the other forms would be silent.
  if (results.empty() && options.format != OutputFormat::kJson) {
    std::cerr << "chmsearch: nothing found for " << query << "\n";
  }
  PrintListing(listing, options);
  return results.empty() ? kExitNothingFound : kExitSuccess;
}

}  // namespace cli

// `chmsearch search`: one ranked search over a help set.
#include <unistd.h>

#include <iostream>

#include "cli/commands.h"
#include "cli/cut_short_warning.h"
#include "cli/help_set_report.h"
#include "cli/progress_line.h"
#include "cli/query_words.h"
#include "cli/search_output.h"
#include "cli/synonyms_file.h"
#include "engine/chm_parser.h"
#include "engine/own_index_cache.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

// Merge warnings and the members a search cannot use; false when none can be.
bool PrepareHelpSet(CHMParser& engine) {
  WarnAboutMergeNotes(engine);
  WarnAboutCutShortFiles(engine);
  return CheckSearchable(ExamineHelpSet(engine));
}

// A person reading a listing on a terminal wants the best hits first and fast; a
// script reading a pipe, JSON or TSV wants every hit unless it asks for fewer.
size_t HitsToShow(const SearchOptions& options) {
  if (options.limit) return *options.limit;
  const bool listingOnTerminal = options.format == OutputFormat::kPlain && IsTerminal(STDOUT_FILENO);
  return listingOnTerminal ? kTerminalHitCount : 0;
}

struct SearchAnswer {
  std::vector<RESULTS_SET> shown;  // the best hits, summarised
  size_t totalHits = 0;
};

// Summaries are cut only for the hits shown.
SearchAnswer RunEngineSearch(CHMParser& engine, const SEARCH_ATTRIBUTES& attributes, size_t hitsToShow,
                             bool& indexed) {
  ProgressLine progress(std::cerr, IsTerminal(STDERR_FILENO));
  engine.SetProgressObserver([&progress](const CHMParser::SearchProgress& step) { progress.Show(step); });
  engine.SetIndexProgressObserver([&](const std::u16string& chmPath, uint32_t done, uint32_t total) {
    indexed = true;
    progress.ShowIndexing(chmPath, done, total);
  });
  SearchAnswer answer;
  engine.SearchTop(attributes, hitsToShow, answer.shown, answer.totalHits);
  engine.SetProgressObserver(nullptr);
  engine.SetIndexProgressObserver(nullptr);
  return answer;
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
  engine.SetIndexMode(options.indexMode);
  std::shared_ptr<OwnIndexCache> cache;
  if (!options.noCache) {
    cache = OwnIndexCache::OpenDefault();
    engine.SetOwnIndexCache(cache);
  }
  if (!OpenHelpSet(AbsolutePath(options.chmPath), engine)) return kExitUnusable;
  if (!PrepareHelpSet(engine)) return kExitUnusable;
  engine.LoadSynonyms(engine.GetChmInfo().lcid, platform::Utf8ToUtf16(synonymsPath));

  const std::string query = QueryFromArguments(options.query);
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = platform::Utf8ToUtf16(query);
  attributes.flags = options.flags;
  bool indexed = false;
  const SearchAnswer answer = RunEngineSearch(engine, attributes, HitsToShow(options), indexed);
  if (indexed && cache && !cache->IsUsable()) {
    std::cerr << "chmsearch: note: " << cache->Problem() << "; indexes built from pages are kept for this run only\n";
  }

  const SearchListing listing{
      .query = query,
      .flags = attributes.flags,
      .results = answer.shown,
      .totalHits = answer.totalHits,
      .queryWords = QueryWords(options.query),
      .color = options.format == OutputFormat::kPlain && ShouldColorStandardOutput(options.color),
  };
  const bool found = answer.totalHits > 0;
  // JSON tells of no hits with its empty list; the other forms would be silent.
  if (!found && options.format != OutputFormat::kJson) {
    std::cerr << "chmsearch: nothing found for " << query << "\n";
  }
  PrintListing(listing, options);
  return found ? kExitSuccess : kExitNothingFound;
}

}  // namespace cli

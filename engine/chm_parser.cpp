/*
 * Sets up and tears down the engine, switches its per-file facts on and off, and chooses which
 * container verdicts a file open consults.
 */
#include "chm_parser.h"

#include <utility>

#include "engine/file_facts_cache.h"
#include "engine/process_sink.h"
#include "language_ids.h"
#include "query/char_folder.h"
#include "query/syn_stop_handler.h"

CHMParser::CHMParser() = default;

CHMParser::CHMParser(std::unique_ptr<CProcessSink> sink) : accessLock(std::move(sink)) {}

// Defined here, where the owned classes are complete. The access lock, the last
// member, goes first.
CHMParser::~CHMParser() = default;

// Asking again to keep leaves existing facts in place; turning it off destroys the cache, so
// pointers KeptContainerVerdicts returned earlier become invalid.
void CHMParser::KeepFileFacts(bool keep) {
  if (!keep) {
    fileFacts.reset();
  } else if (!fileFacts) {
    fileFacts = std::make_unique<FileFactsCache>();
  }
}

CheckedContainers* CHMParser::ContainerVerdicts() {
  CheckedContainers* const kept = KeptContainerVerdicts();
  return kept != nullptr ? kept : &checkedContainers;
}

CheckedContainers* CHMParser::KeptContainerVerdicts() { return fileFacts ? &fileFacts->Containers() : nullptr; }

// The comparison is exact, so another English locale gets titles only as well.
uint32_t CHMParser::GetSupportedFlags(uint32_t lcid) {
  if (lcid == lang::kEnglishUnitedStates) {
    return SEARCH_TITLES_ONLY | SEARCH_STEMMING | SEARCH_SYNONYMS | SEARCH_STOP_WORDS;
  }
  return SEARCH_TITLES_ONLY;
}

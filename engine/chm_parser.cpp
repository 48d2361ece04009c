#include "chm_parser.h"

#include <cassert>
#include <utility>

#include "engine/file_facts_cache.h"
#include "engine/process_sink.h"
#include "language_ids.h"
#include "query/char_folder.h"
#include "query/syn_stop_handler.h"

namespace {
constexpr uint32_t kWaitWithoutLimit = 0xFFFFFFFF;
}

// The lock object is made first, by the caller of the second constructor: it is
// the only member whose making touches anything outside the process.
CHMParser::CHMParser() : CHMParser(std::make_unique<CProcessSink>()) {}

CHMParser::CHMParser(std::unique_ptr<CProcessSink> sink) : processSink(std::move(sink)) {
  assert(processSink);
}

CHMParser::~CHMParser() {
  processSink.reset();
  synStopHandler.reset();
  charFolder.reset();
}

// A bracket inside a bracket of the same engine (discovery reads each merged file's
// table of contents while the search set is being rebuilt) shares the unit already
// held. Taking a second unit there would let 32 discoveries at once each hold one
// unit and wait for ever for another.
void CHMParser::LockChmAccess() {
  if (accessDepth++ == 0) processSink->Acquire(kWaitWithoutLimit);
}

void CHMParser::UnlockChmAccess() {
  if (accessDepth == 0) return;
  if (--accessDepth == 0) processSink->Release(nullptr, true);
}

void CHMParser::KeepFileFacts(bool keep) {
  if (!keep) {
    fileFacts.reset();
  } else if (!fileFacts) {
    fileFacts = std::make_unique<FileFactsCache>();
  }
}

CheckedContainers* CHMParser::ContainerVerdicts() {
  return fileFacts ? &fileFacts->Containers() : &checkedContainers;
}

uint32_t CHMParser::GetSupportedFlags(uint32_t lcid) {
  if (lcid == lang::kEnglishUnitedStates) {
    return SEARCH_TITLES_ONLY | SEARCH_STEMMING | SEARCH_SYNONYMS | SEARCH_STOP_WORDS;
  }
  return SEARCH_TITLES_ONLY;
}

/*
 * Builds engines whose sink locks and counts in a directory chosen by the caller, runs single
 * searches on them, and reads the free units through a separate lock object.
 */
#include "lockfaults/engine_on_test_lock.h"

#include <vector>

#include "lockfaults/fault_help_set.h"
#include "platform/named_counting_lock.h"
#include "platform/wide_string.h"

namespace lock_faults {
namespace {

// The name CProcessSink gives its counting lock.
constexpr const char* kSinkLockName = "{05b19f7b-6ddc-45b0-a00a-0d04a8f696ff}-1376";

}  // namespace

std::unique_ptr<CHMParser> EngineOnTestLock(const std::string& directory, HolderCounts& counts) {
  auto engine = std::make_unique<CHMParser>(std::make_unique<CountingSink>(directory, counts));
  if (!engine->SetSearchSet(platform::Utf8ToUtf16(FaultHelpSet()))) return nullptr;
  engine->GetChmInfo();
  return engine;
}

bool SearchRound(CHMParser& engine, int round) {
  const FaultQuery query = QueryForRound(round);
  std::vector<RESULTS_SET> results;
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = query.text;
  attributes.flags = query.flags;
  // A search that succeeds without hits counts as a failure too.
  return engine.Search(attributes, results) && !results.empty();
}

unsigned FreeUnits(const std::string& directory) {
  // The name and the number of units must match those of CProcessSink; otherwise this would count
  // the units of a different lock.
  const platform::NamedCountingLock lock(directory, kSinkLockName, CProcessSink::kUnits);
  return lock.CountFreeUnits();
}

}  // namespace lock_faults

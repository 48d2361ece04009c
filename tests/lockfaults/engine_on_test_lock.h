// Engines that search the fault help set while throttled by a lock in a test's own
// directory, and a view of that lock from outside any engine.
#pragma once

#include <memory>
#include <string>

#include "engine/chm_parser.h"
#include "lockfaults/counting_sink.h"

namespace lock_faults {

// An engine on the lock in `directory` whose holders are counted in `counts`, with
// the fault help set already selected; null when the set cannot be selected.
std::unique_ptr<CHMParser> EngineOnTestLock(const std::string& directory, HolderCounts& counts);

// One search of the given round; true when it found topics.
bool SearchRound(CHMParser& engine, int round);

// Free units of the lock in `directory`, read from the kernel's lock table (or by
// probing), as any other process would see them.
unsigned FreeUnits(const std::string& directory);

}  // namespace lock_faults

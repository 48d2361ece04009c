// The help set that the lock fault tests search: a root file merging a second one,
// compiled with chmcmd once per test binary, before any child is forked.
#pragma once

#include <cstdint>
#include <string>

namespace lock_faults {

// Path of the root CHM file. Compiled on the first call; the files live until the
// binary exits.
const std::string& FaultHelpSet();

// A query that finds topics in both files of the set, chosen by `round` so that
// successive searches take different paths (prefix, phrase, stemming).
struct FaultQuery {
  std::u16string text;
  uint32_t flags;
};
FaultQuery QueryForRound(int round);

}  // namespace lock_faults

// Work shared out over threads for one call: share 0 on the calling thread, every
// other share on a thread of its own, all joined before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Runs work(k) for every k below `shares`: k = 0 on the calling thread, the others
// on threads started for them, as long as the process runs fewer side threads than
// half its processors. A share whose thread cannot be started, or whose work
// returns false or throws, is done afterwards on the calling thread by fallback(k). An exception of the calling thread's own work goes to the caller,
// after every thread has been joined.
void RunOnSideThreads(size_t shares, const std::function<bool(size_t)>& work,
                      const std::function<void(size_t)>& fallback);

// The most shares one call makes.
constexpr unsigned kMostShares = 4;

// How many shares `total` units of work make at about `perShare` units each (0 is
// taken as 1): at least one, at most kMostShares and the processors.
size_t SharesOf(uint64_t total, uint64_t perShare);

// Items 0 .. weights.size() - 1 cut into at most `shares` runs [first, last) of
// neighbours of about equal weight, in order; at least one run, which is empty
// when there are no items.
std::vector<std::pair<size_t, size_t>> EqualRuns(const std::vector<uint64_t>& weights, size_t shares);

}  // namespace platform

// Work shared out over threads for one call: share 0 on the calling thread, every
// other share on a thread of its own, all joined before the call returns.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Runs work(k) for every k below `shares`: k = 0 on the calling thread, the others
// on threads started for them, as long as the process runs fewer side threads than
// half its processors. A share whose thread cannot be started, or whose work
// returns false or throws, is done afterwards on the calling thread by fallback(k). An exception of the calling thread's own work goes to the caller,
// after every thread has been joined.
void RunOnSideThreads(size_t shares, const std::function<bool(size_t)>& work,
                      const std::function<void(size_t)>& fallback);

}  // namespace platform

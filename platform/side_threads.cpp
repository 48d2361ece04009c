#include "platform/side_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Side threads running in the whole process. A host running many searches at once
// (the viewer's engines) would otherwise start several threads for each and keep
// more threads busy than there are processors; past the limit, shares are done by
// the calling thread, as without threads.
std::atomic<unsigned> sideThreadsRunning{0};

unsigned SideThreadLimit() {
  static const unsigned limit = std::max(1u, std::thread::hardware_concurrency() / 2);
  return limit;
}

// Claims a place for one more side thread; false when the process has its fill.
bool ClaimSideThread() {
  unsigned running = sideThreadsRunning.load(std::memory_order_relaxed);
  while (running < SideThreadLimit()) {
    if (sideThreadsRunning.compare_exchange_weak(running, running + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void ReleaseSideThread() { sideThreadsRunning.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace

void RunOnSideThreads(size_t shares, const std::function<bool(size_t)>& work,
                      const std::function<void(size_t)>& fallback) {
  if (shares == 0) return;
  std::vector<char> done(shares, 0);
  {
    std::vector<std::thread> threads;
    // Joined however this block ends, so that no thread outlives what it reads.
    struct JoinAll {
      std::vector<std::thread>& threads;
      ~JoinAll() {
        for (std::thread& thread : threads) {
          if (thread.joinable()) thread.join();
        }
      }
    } joinAll{threads};
    for (size_t k = 1; k < shares && ClaimSideThread(); ++k) {
      try {
        threads.emplace_back([&work, &done, k] {
          try {
            done[k] = work(k) ? 1 : 0;
          } catch (const std::exception&) {
            // Done again by the fallback.
          }
          ReleaseSideThread();
        });
      } catch (const std::system_error&) {
        ReleaseSideThread();
        break;
      }
    }
    done[0] = work(0) ? 1 : 0;
  }
  for (size_t k = 0; k < shares; ++k) {
    if (!done[k]) fallback(k);
  }
}

size_t SharesOf(uint64_t total, uint64_t perShare) {
  const unsigned available = std::max(1u, std::min(kMostShares, std::thread::hardware_concurrency()));
  return static_cast<size_t>(std::min<uint64_t>(available, std::max<uint64_t>(1, total / std::max<uint64_t>(1, perShare))));
}

std::vector<std::pair<size_t, size_t>> EqualRuns(const std::vector<uint64_t>& weights, size_t shares) {
  shares = std::max<size_t>(1, shares);
  uint64_t total = 0;
  for (const uint64_t weight : weights) total += weight;
  std::vector<std::pair<size_t, size_t>> runs;
  size_t first = 0;
  uint64_t done = 0;
  for (size_t k = 1; k <= shares && first < weights.size(); ++k) {
    const uint64_t goal = total / shares * k;
    size_t last = first;
    while (last < weights.size() && (k == shares || done < goal)) done += weights[last++];
    runs.emplace_back(first, last);
    first = last;
  }
  if (runs.empty()) runs.emplace_back(0, 0);
  return runs;
}

}  // namespace platform

#include "platform/side_threads.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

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
    for (size_t k = 1; k < shares; ++k) {
      try {
        threads.emplace_back([&work, &done, k] {
          try {
            done[k] = work(k) ? 1 : 0;
          } catch (const std::exception&) {
            // Done again by the fallback.
          }
        });
      } catch (const std::system_error&) {
        break;
      }
    }
    done[0] = work(0) ? 1 : 0;
  }
  for (size_t k = 0; k < shares; ++k) {
    if (!done[k]) fallback(k);
  }
}

}  // namespace platform

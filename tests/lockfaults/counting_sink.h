// A process sink that also counts its holders in memory shared across processes,
// so that a test sees how many units are held at any moment without asking the
// lock. A unit is counted only while it is really held: after Acquire succeeded
// and before Release gives it back, so the count never exceeds the true number.
//
// A test can also act at a chosen point of a search: `onAcquired` runs inside
// every bracket, just after the unit was taken and before the engine touches any
// file, with the number of acquisitions so far.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/process_sink.h"
#include "lock/lock_test_support.h"

namespace lock_faults {

// Lives in lock_test::SharedMemory; lock-free atomics work across processes.
struct HolderCounts {
  std::atomic<int> current{0};
  std::atomic<int> maximum{0};
  std::atomic<int> acquisitions{0};
};

class CountingSink : public CProcessSink {
 public:
  CountingSink(const std::string& directory, HolderCounts& counts)
      : CProcessSink(directory), counts_(counts) {}

  std::function<void(int acquisition)> onAcquired;

  bool Acquire(uint32_t ms) override {
    if (!CProcessSink::Acquire(ms)) return false;
    ++heldHere_;
    const int acquisition = ++counts_.acquisitions;
    lock_test::RaiseMaximum(counts_.maximum, ++counts_.current);
    if (onAcquired) onAcquired(acquisition);
    return true;
  }

  // The engine releases even when its acquisition failed; only units this sink
  // took are uncounted.
  void Release(int32_t* previousCount, bool signal) override {
    if (heldHere_ > 0) {
      --heldHere_;
      --counts_.current;
    }
    CProcessSink::Release(previousCount, signal);
  }

 private:
  HolderCounts& counts_;
  int heldHere_ = 0;
};

}  // namespace lock_faults

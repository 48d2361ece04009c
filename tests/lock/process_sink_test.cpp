/*
 * Exercises CProcessSink, whose 32 units are shared by the sinks opened on one directory, from
 * several objects, threads and forked processes. Fixture tests work in their own temporary
 * directory, so each starts with a full count. Units go back through Release, through the sink's
 * destruction or through the death of its process, and draining a sink with AcquireAllFree then
 * shows how many were free. Forked children report through atomics in shared memory, because
 * ordinary variables are separate copies after a fork.
 */
#include "engine/process_sink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lock/lock_test_support.h"
#include "support/temp_dir.h"

namespace {

using lock_test::Clock;
using lock_test::ElapsedSince;
using lock_test::milliseconds;

constexpr uint32_t kNoLimit = 0xFFFFFFFF;
constexpr int kUnits = 32;

// Takes units with Acquire(0) until none is left; the sink then holds them all.
int AcquireAllFree(CProcessSink& sink) {
  // The loop is bounded so that an Acquire that never fails cannot hang the test: it ends at 65,
  // which matches no expected count.
  int taken = 0;
  while (taken <= 2 * kUnits && sink.Acquire(0)) ++taken;
  return taken;
}

class ProcessSinkTest : public testing::Test {
 protected:
  std::string Directory() const { return directory_.path().string(); }

  // Belongs to the fixture, so it outlives the sinks declared in a test body.
  testing_support::TempDir directory_;
};

TEST_F(ProcessSinkTest, ObjectsAreNamedAfterTheirGuids) {
  CProcessSink sink(Directory());
  ASSERT_TRUE(sink.Acquire(0));
  // The unit may sit in any of the slots 0 to 31, so one existing slot file is enough.
  bool foundSlot = false;
  for (int slot = 0; slot < kUnits; ++slot) {
    foundSlot = foundSlot || std::filesystem::exists(
                                 Directory() + "/{05b19f7b-6ddc-45b0-a00a-0d04a8f696ff}-1376." +
                                 std::to_string(slot));
  }
  EXPECT_TRUE(foundSlot);
  EXPECT_TRUE(
      std::filesystem::exists(Directory() + "/{35511ceb-fd75-4993-a356-d66e67c9d431}-1376"));
  sink.Release(nullptr, false);
}

TEST_F(ProcessSinkTest, ThirtyTwoUnitsAreSharedByAllSinks) {
  CProcessSink first(Directory());
  CProcessSink second(Directory());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(first.Acquire(0));
  // The limit applies to the sum: 20 units in the first sink leave 12 for the second. After that
  // the first is refused as well, although it holds only 20 itself.
  EXPECT_EQ(AcquireAllFree(second), kUnits - 20);
  EXPECT_FALSE(first.Acquire(0));
}

TEST_F(ProcessSinkTest, ReleaseReportsTheCountBeforeItAndSignals) {
  CProcessSink sink(Directory());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sink.Acquire(0));
  int32_t previous = -1;
  sink.Release(&previous, true);
  // Three units taken leave 29 free. The reported count is the one before the release, so it is 29
  // and not 30.
  EXPECT_EQ(previous, kUnits - 3);
  EXPECT_TRUE(sink.WaitForRelease(0));
  EXPECT_FALSE(sink.WaitForRelease(0));  // auto-reset

  // Without the signal flag the unit goes back but no waiter is told, so the next wait finds
  // nothing.
  sink.Release(nullptr, false);
  EXPECT_FALSE(sink.WaitForRelease(0));
  sink.Release(nullptr, true);
  EXPECT_TRUE(sink.WaitForRelease(0));
}

TEST_F(ProcessSinkTest, ReleaseWithNothingHeldLeavesTheCount) {
  CProcessSink sink(Directory());
  // No count can be -7, so finding it afterwards proves that the output was not written.
  int32_t previous = -7;
  sink.Release(&previous, false);
  EXPECT_EQ(previous, -7);
  // Exactly 32: a release with nothing held must not add a unit, which would show here as 33.
  EXPECT_EQ(AcquireAllFree(sink), kUnits);
}

TEST_F(ProcessSinkTest, DestroyedEngineLeavesTheCountUnchanged) {
  CProcessSink observer(Directory());
  {
    // Both units are released before destruction, so the destructor must not give anything back a
    // second time.
    auto sink = std::make_unique<CProcessSink>(Directory());
    ASSERT_TRUE(sink->Acquire(kNoLimit));  // a nested bracket: two units
    ASSERT_TRUE(sink->Acquire(kNoLimit));
    sink->Release(nullptr, true);
    sink->Release(nullptr, true);
  }
  EXPECT_EQ(AcquireAllFree(observer), kUnits);
}

TEST_F(ProcessSinkTest, DestroyedSinkGivesBackUnitsItStillHeld) {
  {
    CProcessSink sink(Directory());
    EXPECT_EQ(AcquireAllFree(sink), kUnits);
  }
  CProcessSink observer(Directory());
  EXPECT_EQ(AcquireAllFree(observer), kUnits);
}

TEST_F(ProcessSinkTest, AcquireTimesOutWhenAllUnitsAreHeld) {
  CProcessSink holder(Directory());
  ASSERT_EQ(AcquireAllFree(holder), kUnits);
  CProcessSink waiter(Directory());
  const Clock::time_point start = Clock::now();
  // The clock starts before the call, so a full wait cannot measure less than 30 ms. There is no
  // upper bound, since a loaded machine may take longer.
  EXPECT_FALSE(waiter.Acquire(30));
  EXPECT_GE(ElapsedSince(start), milliseconds(30));
}

// Shared by all brackets of a run, across threads and processes. `arrived` only grows and serves
// as the starting gate; `maximum` keeps the highest value that `current` reached.
struct HolderCounts {
  std::atomic<int> arrived{0};
  std::atomic<int> current{0};
  std::atomic<int> maximum{0};
  std::atomic<int> completed{0};
};

// One engine's bracket: all brackets start together, and each holder stays until
// the count is seen full (or a limit passes) so that contention really happens.
void RunBracket(const std::string& directory, HolderCounts& counts, int everyone) {
  CProcessSink sink(directory);
  ++counts.arrived;
  lock_test::WaitUntil([&] { return counts.arrived >= everyone; }, milliseconds(2000));
  sink.Acquire(kNoLimit);
  lock_test::RaiseMaximum(counts.maximum, ++counts.current);
  // Waits on the maximum, which stays up once reached, and not on the current count. Of 40
  // brackets the first 32 wait for one another; the last 8 find the maximum already at 32 and go
  // straight on.
  lock_test::WaitUntil([&] { return counts.maximum >= kUnits; }, milliseconds(2000));
  std::this_thread::sleep_for(milliseconds(5));
  // Must come before Release. In the other order a newcomer could take the freed unit and be
  // counted while this holder still is, giving a false maximum of 33.
  --counts.current;
  ++counts.completed;
  sink.Release(nullptr, true);
}

struct Contention {
  int processes;
  int enginesPerProcess;
};

class ContendedSinkTest : public ProcessSinkTest, public testing::WithParamInterface<Contention> {};

TEST_P(ContendedSinkTest, AtMostThirtyTwoHoldersAndEveryoneProceeds) {
  const Contention contention = GetParam();
  const int everyone = contention.processes * contention.enginesPerProcess;
  lock_test::SharedMemory<HolderCounts> counts;
  std::vector<pid_t> children;
  for (int process = 0; process < contention.processes; ++process) {
    // The threads are started inside the child, because a fork carries over only the thread that
    // calls it.
    children.push_back(lock_test::ForkChild([&] {
      std::vector<std::thread> engines;
      for (int engine = 0; engine < contention.enginesPerProcess; ++engine) {
        engines.emplace_back(RunBracket, Directory(), std::ref(*counts), everyone);
      }
      for (std::thread& engine : engines) engine.join();
      return true;
    }));
  }
  for (const pid_t child : children)
    EXPECT_TRUE(lock_test::ChildSucceeds(child, milliseconds(5000)));
  // More than 32 would break the limit; fewer would mean that the units were never all in use at
  // once.
  EXPECT_EQ(counts->maximum, kUnits);
  EXPECT_EQ(counts->completed, everyone);
  EXPECT_EQ(counts->current, 0);
  CProcessSink observer(Directory());
  EXPECT_EQ(AcquireAllFree(observer), kUnits);
}

// Each shape makes 40 brackets, 8 more than there are units: threads and processes mixed, threads
// alone, and processes alone.
INSTANTIATE_TEST_SUITE_P(FortyBrackets, ContendedSinkTest,
                         testing::Values(Contention{2, 20}, Contention{1, 40}, Contention{40, 1}));

struct HolderState {
  // Stays at -1 until the child reports, so that "no answer yet" differs from "took 0 units".
  std::atomic<int> held{-1};
};

// Children that hold units and never give them back: they are killed.
pid_t ForkHolder(const std::string& directory, HolderState& state) {
  return lock_test::ForkChild([&] {
    CProcessSink sink(directory);
    state.held = AcquireAllFree(sink);
    for (;;) std::this_thread::sleep_for(milliseconds(100));
    // Never reached, since the loop has no end; it gives the lambda its bool result type.
    return true;
  });
}

TEST_F(ProcessSinkTest, KilledHolderGivesItsUnitsBack) {
  lock_test::SharedMemory<HolderState> state;
  const pid_t holder = ForkHolder(Directory(), *state);
  ASSERT_TRUE(lock_test::WaitUntil([&] { return state->held >= 0; }, milliseconds(2000)));
  EXPECT_EQ(state->held, kUnits);
  CProcessSink sink(Directory());
  EXPECT_FALSE(sink.Acquire(0));

  lock_test::KillChild(holder);
  EXPECT_EQ(AcquireAllFree(sink), kUnits);
}

// Nothing signals when a holder dies; the waiter still finds the unit.
TEST_F(ProcessSinkTest, WaiterProceedsWhenTheHolderIsKilled) {
  lock_test::SharedMemory<HolderState> state;
  const pid_t holder = ForkHolder(Directory(), *state);
  ASSERT_TRUE(lock_test::WaitUntil([&] { return state->held >= 0; }, milliseconds(2000)));
  std::thread killer([&] {
    // The delay gives the main thread time to be waiting inside Acquire when the holder dies.
    std::this_thread::sleep_for(milliseconds(30));
    lock_test::KillChild(holder);
  });
  CProcessSink sink(Directory());
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(sink.Acquire(kNoLimit));
  // The bound includes the 30 ms before the kill.
  EXPECT_LT(ElapsedSince(start), milliseconds(500));
  killer.join();
}

// A sink made after another holds units sees the same count.
TEST_F(ProcessSinkTest, LaterProcessSharesTheCount) {
  CProcessSink sink(Directory());
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(sink.Acquire(0));
  const pid_t later = lock_test::ForkChild([&] {
    CProcessSink own(Directory());
    return AcquireAllFree(own) == kUnits - 10;
  });
  EXPECT_TRUE(lock_test::ChildSucceeds(later, milliseconds(3000)));
}

// Without its objects a sink does not throttle: nothing waits and nothing counts.
TEST_F(ProcessSinkTest, RefusedDirectoryRunsUnthrottled) {
  const std::string groupWritable = Directory() + "/shared";
  ::mkdir(groupWritable.c_str(), 0700);
  ::chmod(groupWritable.c_str(), 0770);
  const std::string link = Directory() + "/link";
  std::filesystem::create_directory_symlink(Directory(), link);

  for (const std::string& refused : {groupWritable, link}) {
    SCOPED_TRACE(refused);
    CProcessSink sink(refused);
    const Clock::time_point start = Clock::now();
    // Even a wait without limit has to return at once here, and it returns false because no unit
    // was taken.
    EXPECT_FALSE(sink.Acquire(kNoLimit));
    int32_t previous = -7;
    sink.Release(&previous, true);
    EXPECT_EQ(previous, -7);
    EXPECT_FALSE(sink.WaitForRelease(kNoLimit));
    EXPECT_LT(ElapsedSince(start), milliseconds(500));
  }
  // Only this directory can be checked for emptiness: the link leads to the fixture's directory,
  // which contains both entries.
  EXPECT_TRUE(std::filesystem::is_empty(groupWritable));
}

TEST(ProcessSinkDefaultTest, PerUserLockWorks) {
  CProcessSink sink;
  // This lock is the user's real one, so other processes may hold units; hence the wait of up to
  // two seconds.
  ASSERT_TRUE(sink.Acquire(2000));
  int32_t previous = -1;
  sink.Release(&previous, false);
  // Only a range can be expected: this sink held one unit itself, so at most 31 were free before
  // the release.
  EXPECT_GE(previous, 0);
  EXPECT_LT(previous, kUnits);
}

}  // namespace

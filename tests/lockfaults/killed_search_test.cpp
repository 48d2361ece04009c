// Processes killed at any point of a search (inside a bracket, between brackets,
// while the search set is being rebuilt) never leave units of the lock held.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <thread>

#include "lock/lock_test_support.h"
#include "lockfaults/engine_on_test_lock.h"
#include "lockfaults/fault_help_set.h"
#include "support/temp_dir.h"

namespace {

using lock_faults::HolderCounts;
using lock_test::milliseconds;

constexpr int kKills = 50;
constexpr int kSearchers = 4;
constexpr unsigned kSeed = 20240611;
constexpr int kUnits = static_cast<int>(CProcessSink::kUnits);

// Searches until killed, selecting the set anew every few rounds so that kills
// also land in discovery, where brackets nest.
pid_t ForkSearcher(const std::string& directory, HolderCounts& counts) {
  return lock_test::ForkChild([&] {
    for (int round = 0;; ++round) {
      const std::unique_ptr<CHMParser> engine = lock_faults::EngineOnTestLock(directory, counts);
      if (!engine) return false;
      for (int search = 0; search < 4; ++search) {
        if (!lock_faults::SearchRound(*engine, round + search)) return false;
      }
    }
  });
}

struct Searcher {
  pid_t pid = -1;
  lock_test::SharedMemory<HolderCounts> counts;
};

class KilledSearchTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(lock_faults::FaultHelpSet().empty()); }

  std::string Directory() const { return directory_.path().string(); }

  void Start(Searcher& searcher) {
    searcher.counts->current = 0;
    searcher.counts->maximum = 0;
    searcher.counts->acquisitions = 0;
    searcher.pid = ForkSearcher(Directory(), *searcher.counts);
  }

  testing_support::TempDir directory_;
};

TEST_F(KilledSearchTest, KilledSearchesLeaveNoUnitsHeld) {
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> pickSearcher(0, kSearchers - 1);
  std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
  std::array<Searcher, kSearchers> searchers;
  for (Searcher& searcher : searchers) Start(searcher);

  int killsWhileHolding = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    Searcher& victim = searchers[static_cast<size_t>(pickSearcher(random))];
    // Kill only once the victim is searching, at a random moment after that.
    ASSERT_TRUE(lock_test::WaitUntil([&] { return victim.counts->acquisitions > 0; }, milliseconds(5000)))
        << "a searcher never reached its first search";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    if (victim.counts->current > 0) ++killsWhileHolding;
    lock_test::KillChild(victim.pid);
    Start(victim);
  }
  for (Searcher& searcher : searchers) {
    // A searcher that stopped on its own failed a search.
    int status = 0;
    EXPECT_EQ(::waitpid(searcher.pid, &status, WNOHANG), 0);
    lock_test::KillChild(searcher.pid);
  }
  RecordProperty("killsWhileHolding", killsWhileHolding);
  std::printf("%d kills, %d of them while a unit was held\n", kKills, killsWhileHolding);
  EXPECT_GT(killsWhileHolding, 0);

  EXPECT_EQ(lock_faults::FreeUnits(Directory()), CProcessSink::kUnits);
  CProcessSink observer(Directory());
  int taken = 0;
  while (taken <= kUnits && observer.Acquire(0)) ++taken;
  EXPECT_EQ(taken, kUnits);
}

// After the kills, a new process still gets through its searches.
TEST_F(KilledSearchTest, SearchingGoesOnAfterKills) {
  std::mt19937 random(kSeed + 1);
  std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
  for (int kill = 0; kill < 10; ++kill) {
    Searcher searcher;
    Start(searcher);
    ASSERT_TRUE(lock_test::WaitUntil([&] { return searcher.counts->acquisitions > 0; }, milliseconds(5000)));
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    lock_test::KillChild(searcher.pid);
  }
  lock_test::SharedMemory<HolderCounts> counts;
  const pid_t survivor = lock_test::ForkChild([&] {
    const std::unique_ptr<CHMParser> engine = lock_faults::EngineOnTestLock(Directory(), *counts);
    if (!engine) return false;
    for (int round = 0; round < 20; ++round) {
      if (!lock_faults::SearchRound(*engine, round)) return false;
    }
    return true;
  });
  EXPECT_TRUE(lock_test::ChildSucceeds(survivor, milliseconds(20000)));
  EXPECT_EQ(counts->current, 0);
  EXPECT_EQ(lock_faults::FreeUnits(Directory()), CProcessSink::kUnits);
}

}  // namespace

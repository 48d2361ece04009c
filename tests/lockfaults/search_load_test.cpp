// Many processes searching one help set at once: everyone finishes, and the lock
// never lets more than its 32 holders in, even when most units are taken by
// someone else and the searchers queue for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

#include "lock/lock_test_support.h"
#include "lockfaults/engine_on_test_lock.h"
#include "lockfaults/fault_help_set.h"
#include "support/temp_dir.h"

namespace {

using lock_faults::HolderCounts;
using lock_test::milliseconds;

constexpr int kProcesses = 8;
constexpr int kSearchesPerProcess = 200;
constexpr int kUnits = static_cast<int>(CProcessSink::kUnits);

struct LoadState {
  HolderCounts holders;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::array<std::atomic<int>, kProcesses> searchesWithResults{};
};

// Selects the set, waits for everyone, then runs its searches; succeeds when every
// search found topics.
pid_t ForkSearcher(const std::string& directory, LoadState& state, int index) {
  return lock_test::ForkChild([&state, directory, index] {
    const std::unique_ptr<CHMParser> engine = lock_faults::EngineOnTestLock(directory, state.holders);
    if (!engine) return false;
    ++state.ready;
    if (!lock_test::WaitUntil([&] { return state.go.load(); }, milliseconds(20000))) return false;
    for (int round = 0; round < kSearchesPerProcess; ++round) {
      if (lock_faults::SearchRound(*engine, round)) ++state.searchesWithResults[static_cast<size_t>(index)];
    }
    return state.searchesWithResults[static_cast<size_t>(index)] == kSearchesPerProcess;
  });
}

class SearchLoadTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_FALSE(lock_faults::FaultHelpSet().empty()); }

  std::string Directory() const { return directory_.path().string(); }

  testing_support::TempDir directory_;
};

// The parameter is the number of units a bystander holds throughout the searches.
TEST_P(SearchLoadTest, EverySearcherFinishesWithinThirtyTwoHolders) {
  const int reserved = GetParam();
  lock_test::SharedMemory<LoadState> state;
  std::vector<pid_t> children;
  for (int index = 0; index < kProcesses; ++index)
    children.push_back(ForkSearcher(Directory(), *state, index));
  ASSERT_TRUE(lock_test::WaitUntil([&] { return state->ready == kProcesses; }, milliseconds(20000)));

  // Selecting the set nests brackets, so the bystander only comes in once every
  // searcher has its set: searches themselves take one unit at a time.
  CProcessSink bystander(Directory());
  for (int unit = 0; unit < reserved; ++unit) ASSERT_TRUE(bystander.Acquire(0));

  // Only holders of the searches count: selection has taken and given back its units.
  state->holders.maximum = state->holders.current.load();
  const lock_test::Clock::time_point start = lock_test::Clock::now();
  state->go = true;
  unsigned fewestFree = CProcessSink::kUnits;
  std::vector<bool> finished(kProcesses, false);
  std::vector<int> statuses(kProcesses, -1);
  const bool allExited = lock_test::WaitUntil(
      [&] {
        fewestFree = std::min(fewestFree, lock_faults::FreeUnits(Directory()));
        for (int index = 0; index < kProcesses; ++index) {
          int status = 0;
          if (!finished[index] && ::waitpid(children[index], &status, WNOHANG) == children[index]) {
            finished[index] = true;
            statuses[index] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          }
        }
        return std::all_of(finished.begin(), finished.end(), [](bool done) { return done; });
      },
      milliseconds(120000));
  const lock_test::milliseconds elapsed = lock_test::ElapsedSince(start);
  for (int index = 0; index < kProcesses; ++index) {
    if (!finished[index]) lock_test::KillChild(children[index]);
  }
  ASSERT_TRUE(allExited);
  for (int index = 0; index < kProcesses; ++index) {
    EXPECT_EQ(statuses[index], 0) << "searcher " << index;
    EXPECT_EQ(state->searchesWithResults[static_cast<size_t>(index)], kSearchesPerProcess)
        << "searcher " << index;
  }

  const int mostSearchers = state->holders.maximum;
  const int mostSeenByLock = kUnits - static_cast<int>(fewestFree);
  std::printf("%d searches in %lld ms; at most %d searchers and %d holders in all (lock table: %d)\n",
              kProcesses * kSearchesPerProcess, static_cast<long long>(elapsed.count()), mostSearchers,
              mostSearchers + reserved, mostSeenByLock);
  EXPECT_GE(mostSearchers, 1);
  EXPECT_LE(mostSearchers + reserved, kUnits);
  EXPECT_LE(mostSeenByLock, kUnits);
  EXPECT_EQ(state->holders.current, 0);

  for (int unit = 0; unit < reserved; ++unit) bystander.Release(nullptr, true);
  EXPECT_EQ(lock_faults::FreeUnits(Directory()), CProcessSink::kUnits);
}

INSTANTIATE_TEST_SUITE_P(Bystanders, SearchLoadTest, testing::Values(0, kUnits - 4));

}  // namespace

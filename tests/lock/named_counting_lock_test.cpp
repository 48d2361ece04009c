/*
 * Exercises a counting lock whose units are slot files in a directory, each held through flock.
 * Objects opened on the same directory and name compete for the same units, so most tests let one
 * object hold units and watch what another can take or count. Timed tests bound the wait from both
 * sides or from above, which tells a real wait from an immediate failure or a hang. The last two
 * tests fork while a unit is held and use flags in shared memory to order the steps of parent and
 * child.
 */
#include "platform/named_counting_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "lock/lock_test_support.h"
#include "platform/named_event.h"
#include "support/temp_dir.h"

namespace {

using lock_test::Clock;
using lock_test::ElapsedSince;
using lock_test::milliseconds;
using platform::NamedCountingLock;

constexpr const char* kName = "lock";
constexpr unsigned kUnits = 4;

class NamedCountingLockTest : public testing::Test {
 protected:
  std::string Directory() const { return directory_.path().string(); }
  // Slots are numbered from 0, so the four units of "lock" are lock.0 to lock.3. Tests use these
  // paths to check permissions or to put an obstacle in a slot's place.
  std::string SlotPath(unsigned slot) const {
    return Directory() + "/" + kName + "." + std::to_string(slot);
  }

  testing_support::TempDir directory_;
};

TEST_F(NamedCountingLockTest, HandsOutExactlyItsUnits) {
  NamedCountingLock lock(Directory(), kName, kUnits);
  ASSERT_TRUE(lock.IsUsable());
  for (unsigned i = 0; i < kUnits; ++i) EXPECT_TRUE(lock.TryAcquire()) << i;
  EXPECT_FALSE(lock.TryAcquire());
  EXPECT_EQ(lock.HeldByThis(), kUnits);
  EXPECT_TRUE(lock.Release());
  // The released unit can be taken again by the same object.
  EXPECT_TRUE(lock.TryAcquire());
}

// flock belongs to the open file, so two objects in one process compete like two
// processes do.
TEST_F(NamedCountingLockTest, TwoObjectsInOneProcessShareTheCount) {
  NamedCountingLock first(Directory(), kName, kUnits);
  NamedCountingLock second(Directory(), kName, kUnits);
  // The first object takes 3 of the 4 units, the second gets the last one, and then both are
  // refused.
  for (unsigned i = 0; i < kUnits - 1; ++i) ASSERT_TRUE(first.TryAcquire());
  EXPECT_TRUE(second.TryAcquire());
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_FALSE(first.TryAcquire());
}

TEST_F(NamedCountingLockTest, SlotFilesAreOwnerOnly) {
  NamedCountingLock lock(Directory(), kName, kUnits);
  for (unsigned i = 0; i < kUnits; ++i) ASSERT_TRUE(lock.TryAcquire());
  for (unsigned slot = 0; slot < kUnits; ++slot) {
    // The mask 0077 keeps the group and other bits; a mode of 0600 gives 0, while 0640 would give
    // 040 and fail.
    EXPECT_EQ(lock_test::PermissionBits(SlotPath(slot)) & 0077, 0u) << slot;
  }
}

TEST_F(NamedCountingLockTest, ReleaseWithNothingHeldChangesNothing) {
  NamedCountingLock lock(Directory(), kName, kUnits);
  // An arbitrary marker: a failed Release must leave the caller's variable untouched.
  int32_t previous = -7;
  EXPECT_FALSE(lock.Release(&previous));
  EXPECT_EQ(previous, -7);
  EXPECT_EQ(lock.CountFreeUnits(), kUnits);
}

TEST_F(NamedCountingLockTest, DestructionGivesBackHeldUnits) {
  {
    NamedCountingLock holder(Directory(), kName, kUnits);
    for (unsigned i = 0; i < kUnits; ++i) ASSERT_TRUE(holder.TryAcquire());
  }
  // The holder's scope has ended without any Release call, so its destructor alone must have freed
  // the units.
  NamedCountingLock lock(Directory(), kName, kUnits);
  EXPECT_EQ(lock.CountFreeUnits(), kUnits);
}

// Free units before each release, while two objects hold units; both ways of
// counting agree.
TEST_F(NamedCountingLockTest, ReleaseReportsFreeUnitsBeforeIt) {
  constexpr unsigned kMany = 32;
  NamedCountingLock first(Directory(), kName, kMany);
  NamedCountingLock second(Directory(), kName, kMany);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(first.TryAcquire());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(second.TryAcquire());
  // The lock-table count is optional; where it has no value, the two ways of counting cannot be
  // compared.
  if (!first.CountFreeUnitsFromLockTable()) GTEST_SKIP() << "no kernel lock table here";

  EXPECT_EQ(*first.CountFreeUnitsFromLockTable(), 24u);
  EXPECT_EQ(first.CountFreeUnitsByProbing(), 24u);
  // 32 units less 3 and 5 held leave 24. Each release reports the count before itself, so the
  // three give 24, 25 and 26.
  const int32_t expectedBeforeEachRelease[] = {24, 25, 26};
  for (const int32_t expected : expectedBeforeEachRelease) {
    int32_t previous = -1;
    ASSERT_TRUE(first.Release(&previous));
    EXPECT_EQ(previous, expected);
  }
  // Only the second object's 5 units are still held: 32 - 5 = 27.
  EXPECT_EQ(second.CountFreeUnitsByProbing(), 27u);
  EXPECT_EQ(*second.CountFreeUnitsFromLockTable(), 27u);
}

TEST_F(NamedCountingLockTest, AcquireTimesOutWhenAllUnitsAreHeld) {
  NamedCountingLock holder(Directory(), kName, kUnits);
  for (unsigned i = 0; i < kUnits; ++i) ASSERT_TRUE(holder.TryAcquire());
  NamedCountingLock waiter(Directory(), kName, kUnits);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(waiter.Acquire(40));
  EXPECT_GE(ElapsedSince(start), milliseconds(40));
  // The upper bound is far above the 40 ms asked for, to leave room for a busy machine.
  EXPECT_LT(ElapsedSince(start), milliseconds(500));
  EXPECT_FALSE(waiter.Acquire(0));
}

// A signalled release wakes the waiter; a silent one is found by its next look.
TEST_F(NamedCountingLockTest, WaiterGetsAUnitReleasedWhileItWaits) {
  for (const bool signalled : {true, false}) {
    SCOPED_TRACE(signalled ? "signalled" : "silent");
    NamedCountingLock holder(Directory(), kName, kUnits);
    // The event's file shares the directory with the slots; its name differs from lock.0 to
    // lock.3, so they do not collide.
    platform::NamedEvent releaseEvent(Directory(), "released");
    for (unsigned i = 0; i < kUnits; ++i) ASSERT_TRUE(holder.TryAcquire());
    std::thread releaser([&] {
      // The delay gives the waiter, created after this thread starts, time to find all units taken
      // and begin waiting.
      std::this_thread::sleep_for(milliseconds(30));
      holder.Release();
      if (signalled) releaseEvent.Set();
    });
    NamedCountingLock waiter(Directory(), kName, kUnits);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(waiter.Acquire(NamedCountingLock::kInfinite, &releaseEvent));
    // In the silent round no event arrives, so this bound requires the waiter to look again by
    // itself even with an infinite time-out.
    EXPECT_LT(ElapsedSince(start), milliseconds(500));
    releaser.join();
  }
}

TEST_F(NamedCountingLockTest, UnopenableSlotsFailAtOnceInsteadOfWaiting) {
  // A directory in a slot's place cannot be opened as a lock file, which leaves no slot that could
  // ever become free.
  for (unsigned slot = 0; slot < kUnits; ++slot) std::filesystem::create_directory(SlotPath(slot));
  NamedCountingLock lock(Directory(), kName, kUnits);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(lock.Acquire(NamedCountingLock::kInfinite));
  EXPECT_LT(ElapsedSince(start), milliseconds(500));
  // Slots that cannot be opened count as not free, although nobody holds them.
  EXPECT_EQ(lock.CountFreeUnits(), 0u);
}

TEST_F(NamedCountingLockTest, OneUnopenableSlotLeavesTheOthers) {
  std::filesystem::create_directory(SlotPath(0));
  // Slot 1 becomes a symbolic link and slot 0 is a directory, so of the 4 units only slots 2 and 3
  // remain: two acquires succeed and the third is refused.
  std::filesystem::create_directory_symlink(Directory(), SlotPath(1));
  NamedCountingLock lock(Directory(), kName, kUnits);
  EXPECT_EQ(lock.CountFreeUnits(), kUnits - 2);
  EXPECT_TRUE(lock.Acquire(0));
  EXPECT_TRUE(lock.Acquire(0));
  EXPECT_FALSE(lock.Acquire(0));
}

TEST_F(NamedCountingLockTest, RefusedDirectoryMakesItUnusable) {
  const std::string link = Directory() + "/link";
  // The link leads to a usable directory; it is refused for being a link.
  std::filesystem::create_directory_symlink(Directory(), link);
  NamedCountingLock lock(link, kName, kUnits);
  EXPECT_FALSE(lock.IsUsable());
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(lock.Acquire(NamedCountingLock::kInfinite));
  EXPECT_LT(ElapsedSince(start), milliseconds(500));
  EXPECT_FALSE(lock.Release());
}

// Lives in SharedMemory: after fork, ordinary variables are separate copies, and neither process
// would see the other's flag.
struct ForkState {
  std::atomic<bool> childDone{false};
  std::atomic<bool> parentDone{false};
};

// A child forked while a unit is held shares the open file behind it: the
// parent's release frees the unit even though the child's copy is still open.
TEST_F(NamedCountingLockTest, ParentReleaseFreesAUnitItsForkedChildStillShares) {
  NamedCountingLock lock(Directory(), kName, 1);
  ASSERT_TRUE(lock.TryAcquire());
  lock_test::SharedMemory<ForkState> state;
  const pid_t child = lock_test::ForkChild([&] {
    // The child stays alive, with its inherited descriptor open, until the parent has probed. Its
    // 3000 ms limit is shorter than the parent's 4000 ms, so it gives up before it would be
    // killed.
    return lock_test::WaitUntil([&] { return state->parentDone.load(); }, milliseconds(3000));
  });
  // Closing the parent's descriptor would not be enough, since flock lasts while any copy of the
  // open file remains; the release has to unlock explicitly.
  EXPECT_TRUE(lock.Release());
  NamedCountingLock other(Directory(), kName, 1);
  EXPECT_TRUE(other.TryAcquire());
  state->parentDone = true;
  EXPECT_TRUE(lock_test::ChildSucceeds(child, milliseconds(4000)));
}

// The child's copy of the lock object is not the holder: releasing it there must
// not free the parent's unit.
TEST_F(NamedCountingLockTest, ForkedChildDoesNotFreeItsParentsUnit) {
  NamedCountingLock lock(Directory(), kName, 1);
  ASSERT_TRUE(lock.TryAcquire());
  lock_test::SharedMemory<ForkState> state;
  const pid_t child = lock_test::ForkChild([&] {
    const bool released = lock.Release();
    // Set after the release, so the parent probes only once the child's attempt is over.
    state->childDone = true;
    lock_test::WaitUntil([&] { return state->parentDone.load(); }, milliseconds(3000));
    // The child's exit status carries this result: Release must return true in the child even
    // though the parent's unit stays held.
    return released;
  });
  ASSERT_TRUE(lock_test::WaitUntil([&] { return state->childDone.load(); }, milliseconds(2000)));
  NamedCountingLock other(Directory(), kName, 1);
  // With a single unit, a refusal here proves that the parent still holds it.
  EXPECT_FALSE(other.TryAcquire());
  state->parentDone = true;
  EXPECT_TRUE(lock_test::ChildSucceeds(child, milliseconds(4000)));
}

}  // namespace

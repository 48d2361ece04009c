/*
 * Checks when AccessLock takes and returns a unit as its brackets open, nest and close. Each lock
 * owns a sink on the fixture's temporary directory, and FreeUnits opens another sink there to
 * count what is left. The effect is thus seen from outside the lock, as an offset from kUnits.
 */
#include "engine/access_lock.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/process_sink.h"
#include "support/temp_dir.h"

namespace {

constexpr unsigned kUnits = CProcessSink::kUnits;

class AccessLockTest : public testing::Test {
 protected:
  std::unique_ptr<CProcessSink> Sink() const { return std::make_unique<CProcessSink>(directory_.path().string()); }

  // The units no sink holds: a sink of its own takes all it can, and gives them
  // back when it goes.
  unsigned FreeUnits() const {
    const std::unique_ptr<CProcessSink> counter = Sink();
    unsigned free = 0;
    while (free <= kUnits && counter->Acquire(0)) ++free;
    return free;
  }

  testing_support::TempDir directory_;
};

TEST_F(AccessLockTest, NestedBracketsShareTheOutermostUnit) {
  AccessLock lock(Sink());
  {
    AccessLock::Guard outer(lock);
    EXPECT_EQ(FreeUnits(), kUnits - 1);
    {
      AccessLock::Guard inner(lock);
      AccessLock::Guard innermost(lock);
      EXPECT_EQ(FreeUnits(), kUnits - 1);
    }
    EXPECT_EQ(FreeUnits(), kUnits - 1) << "an inner bracket gave the outer one's unit back";
  }
  EXPECT_EQ(FreeUnits(), kUnits);
}

TEST_F(AccessLockTest, UnlockWithoutAnOpenBracketChangesNothing) {
  AccessLock lock(Sink());
  lock.Unlock();
  lock.Lock();
  // The early Unlock must not push the nesting depth below zero, or this Lock would not count as
  // the outermost and would take no unit.
  EXPECT_EQ(FreeUnits(), kUnits - 1);
  lock.Unlock();
  lock.Unlock();
  EXPECT_EQ(FreeUnits(), kUnits);
  lock.Lock();
  EXPECT_EQ(FreeUnits(), kUnits - 1) << "an extra Unlock made the next bracket an inner one";
  lock.Unlock();
}

TEST_F(AccessLockTest, AnExceptionLeavingTheBracketGivesTheUnitBack) {
  AccessLock lock(Sink());
  EXPECT_THROW(
      {
        AccessLock::Guard guard(lock);
        throw std::runtime_error("read failed");
      },
      std::runtime_error);
  // Unwinding has destroyed the guard by now, while the lock itself is still alive; the unit came
  // back through the guard.
  EXPECT_EQ(FreeUnits(), kUnits);
}

TEST_F(AccessLockTest, TwoLocksEachHoldAUnit) {
  AccessLock first(Sink());
  AccessLock second(Sink());
  AccessLock::Guard a(first);
  AccessLock::Guard b(second);
  EXPECT_EQ(FreeUnits(), kUnits - 2);
}

}  // namespace

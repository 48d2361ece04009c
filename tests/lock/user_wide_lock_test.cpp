// Every process of a user shares one lock, whatever its environment says: a cron
// job or an ssh login sees another $XDG_RUNTIME_DIR, or none, than a desktop
// session, and must still count against the same units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lock/lock_test_support.h"
#include "platform/named_counting_lock.h"
#include "platform/private_directory.h"
#include "support/temp_dir.h"

namespace {

using lock_test::milliseconds;

constexpr unsigned kUnits = 2;

struct Handshake {
  std::atomic<bool> held{false};
  std::atomic<bool> done{false};
};

// Sets or, for null, removes $XDG_RUNTIME_DIR in this (child) process.
void SetRuntimeDirectory(const char* value) {
  if (value == nullptr) ::unsetenv("XDG_RUNTIME_DIR");
  else ::setenv("XDG_RUNTIME_DIR", value, 1);
}

TEST(UserWideLock, ProcessesWithDifferentRuntimeDirectoriesShareTheUnits) {
  testing_support::TempDir first;
  testing_support::TempDir second;
  // A name of this run alone, so that no other lock of this user is touched.
  const std::string name = "user-wide-lock-test-" + std::to_string(::getpid());
  lock_test::SharedMemory<Handshake> handshake;

  const pid_t holder = lock_test::ForkChild([&] {
    SetRuntimeDirectory(first.path().c_str());
    platform::NamedCountingLock lock(name, kUnits);
    for (unsigned i = 0; i < kUnits; ++i) {
      if (!lock.TryAcquire()) return false;
    }
    handshake->held = true;
    return lock_test::WaitUntil([&] { return handshake->done.load(); }, milliseconds(20000));
  });
  ASSERT_TRUE(lock_test::WaitUntil([&] { return handshake->held.load(); }, milliseconds(10000)));

  const std::string other = second.path().string();
  for (const char* runtimeDirectory : {other.c_str(), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(runtimeDirectory == nullptr ? "(unset)" : runtimeDirectory);
    const pid_t latecomer = lock_test::ForkChild([&] {
      SetRuntimeDirectory(runtimeDirectory);
      platform::NamedCountingLock lock(name, kUnits);
      return lock.IsUsable() && !lock.TryAcquire();
    });
    EXPECT_TRUE(lock_test::ChildSucceeds(latecomer, milliseconds(10000)));
  }
  handshake->done = true;
  EXPECT_TRUE(lock_test::ChildSucceeds(holder, milliseconds(10000)));

  const std::string directory = platform::OpenUserRuntimeDirectory().path;
  for (unsigned slot = 0; slot < kUnits; ++slot) {
    std::filesystem::remove(directory + "/" + name + "." + std::to_string(slot));
  }
  EXPECT_TRUE(std::filesystem::is_empty(first.path()));
  EXPECT_TRUE(std::filesystem::is_empty(second.path()));
}

}  // namespace

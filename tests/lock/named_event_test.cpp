/*
 * Exercises an event stored as one word in a named file, which objects and processes share by
 * opening the same directory and name. A Set leaves at most one pending signal, and a successful
 * Wait uses it up, whichever object waits. Timed tests measure elapsed time to tell a wake-up from
 * a time-out. Further tests start from files with odd contents or from names that cannot be
 * opened, and check what the event does then.
 */
#include "platform/named_event.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lock/lock_test_support.h"
#include "support/temp_dir.h"

namespace {

using lock_test::Clock;
using lock_test::ElapsedSince;
using lock_test::milliseconds;
using platform::NamedEvent;

constexpr const char* kName = "event";

class NamedEventTest : public testing::Test {
 protected:
  std::string Directory() const { return directory_.path().string(); }

  testing_support::TempDir directory_;
};

TEST_F(NamedEventTest, SignalWithoutWaiterStaysPendingForOneWait) {
  NamedEvent event(Directory(), kName);
  ASSERT_TRUE(event.IsUsable());
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  event.Set();  // a second signal before any wait is the same single signal
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST_F(NamedEventTest, PendingSignalIsSeenByAnEventOpenedLater) {
  NamedEvent first(Directory(), kName);
  first.Set();
  NamedEvent later(Directory(), kName);
  // The signal is kept in the file, not in the object that set it; once the later object has taken
  // it, the first finds nothing.
  EXPECT_TRUE(later.Wait(0));
  EXPECT_FALSE(first.Wait(0));
}

TEST_F(NamedEventTest, WaitWithoutSignalTimesOut) {
  NamedEvent event(Directory(), kName);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(event.Wait(30));
  EXPECT_GE(ElapsedSince(start), milliseconds(30));
  EXPECT_LT(ElapsedSince(start), milliseconds(500));
}

TEST_F(NamedEventTest, SetWakesAWaiterAtOnce) {
  NamedEvent waiter(Directory(), kName);
  NamedEvent setter(Directory(), kName);
  std::thread signaller([&] {
    std::this_thread::sleep_for(milliseconds(30));
    setter.Set();
  });
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(waiter.Wait(2000));
  // The bound lies well under the 2000 ms time-out, so only a wake-up by Set can meet it.
  EXPECT_LT(ElapsedSince(start), milliseconds(500));
  signaller.join();
}

// Counted in shared memory, because each waiter is a forked child whose ordinary variables the
// parent cannot read.
struct WakeCounts {
  std::atomic<int> waiting{0};
  std::atomic<int> woken{0};
};

TEST_F(NamedEventTest, OneSetWakesOneWaiterInAnotherProcess) {
  lock_test::SharedMemory<WakeCounts> counts;
  const auto waitOnce = [&] {
    NamedEvent event(Directory(), kName);
    ++counts->waiting;
    if (event.Wait(3000)) ++counts->woken;
    // The exit status only says that the child ran to its end; whether its wait succeeded is told
    // by woken.
    return true;
  };
  const pid_t first = lock_test::ForkChild(waitOnce);
  const pid_t second = lock_test::ForkChild(waitOnce);
  ASSERT_TRUE(lock_test::WaitUntil([&] { return counts->waiting == 2; }, milliseconds(2000)));
  std::this_thread::sleep_for(milliseconds(30));  // let both reach their wait

  NamedEvent event(Directory(), kName);
  event.Set();
  // Waiting for at least 1 also ends when both children wake; the exact check after the pause then
  // reports it.
  EXPECT_TRUE(lock_test::WaitUntil([&] { return counts->woken >= 1; }, milliseconds(1000)));
  // Gives a second waiter, if wrongly woken, time to raise the count.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(counts->woken, 1);

  // The other child is still waiting, and a second Set must reach it.
  event.Set();
  EXPECT_TRUE(lock_test::WaitUntil([&] { return counts->woken == 2; }, milliseconds(1000)));
  EXPECT_TRUE(lock_test::ChildSucceeds(first, milliseconds(4000)));
  EXPECT_TRUE(lock_test::ChildSucceeds(second, milliseconds(4000)));
}

TEST_F(NamedEventTest, FileIsOwnerOnlyAndOneWord) {
  NamedEvent event(Directory(), kName);
  const std::string path = Directory() + "/" + kName;
  EXPECT_EQ(lock_test::PermissionBits(path) & 0077, 0u);
  EXPECT_EQ(std::filesystem::file_size(path), sizeof(uint32_t));
}

// Whatever another process left in the word, it is one signal and no waiter spins.
TEST_F(NamedEventTest, UnexpectedWordValueCountsAsOneSignal) {
  // Fills the whole word with a nonzero value that does not come from Set.
  std::ofstream(Directory() + "/" + kName, std::ios::binary) << "\x78\x56\x34\x12";
  NamedEvent event(Directory(), kName);
  EXPECT_TRUE(event.Wait(0));
  const Clock::time_point start = Clock::now();
  // The first wait must have cleared the word completely; otherwise this one would return at once
  // instead of lasting its 20 ms.
  EXPECT_FALSE(event.Wait(20));
  EXPECT_GE(ElapsedSince(start), milliseconds(20));
}

TEST_F(NamedEventTest, ShortFileIsGrownToOneWord) {
  // The file starts with one byte, and opening the event must extend it without losing that byte.
  std::ofstream(Directory() + "/" + kName, std::ios::binary) << "\x01";
  NamedEvent event(Directory(), kName);
  ASSERT_TRUE(event.IsUsable());
  EXPECT_EQ(std::filesystem::file_size(Directory() + "/" + kName), sizeof(uint32_t));
  EXPECT_TRUE(event.Wait(0));  // the byte that was there is a pending signal
}

TEST_F(NamedEventTest, NameTakenByADirectoryMakesItUnusable) {
  std::filesystem::create_directory(Directory() + "/" + kName);
  NamedEvent event(Directory(), kName);
  // The constructor does not throw; the failure shows only through IsUsable.
  EXPECT_FALSE(event.IsUsable());
}

TEST_F(NamedEventTest, UnusableEventSleepsForItsTimeOut) {
  const std::string link = Directory() + "/link";
  std::filesystem::create_directory_symlink(Directory(), link);
  NamedEvent event(link, kName);
  ASSERT_FALSE(event.IsUsable());
  // Set on an unusable event must be harmless and leave no signal for the wait below.
  event.Set();
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(event.Wait(20));
  // Sleeping for the full time keeps a caller that waits in a loop from spinning when the event is
  // unusable.
  EXPECT_GE(ElapsedSince(start), milliseconds(20));
}

}  // namespace

// The runner behind the damaged-file test must see a crash or a hang as a failure
// of that one job and still run every other job; otherwise the damaged-file test
// would pass whatever the engine does.
#include "damaged/forked_batches.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

TEST(ForkedBatches, ACrashAndAHangFailTheirJobsAndTheRestStillRun) {
  testing_support::TempDir scratch;
  testing_support::ForkedBatchOptions options;
  options.batchSize = 4;
  options.workers = 3;
  options.jobSeconds = 1;
  const auto failures = testing_support::RunInForkedBatches(12, options, [&](std::size_t job) {
    if (job == 2) raise(SIGSEGV);
    if (job == 5) pause();
    if (job == 9) throw std::runtime_error("refused");
    std::ofstream(scratch.path() / std::to_string(job)) << "ran";
  });

  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0].job + failures[1].job + failures[2].job, 2u + 5u + 9u);
  for (const auto& failure : failures) {
    // Under AddressSanitizer the segmentation fault is reported first, and the child
    // then aborts or exits with the sanitizer's status, as its options say.
    if (failure.job == 2) {
      EXPECT_TRUE(failure.reason.rfind("killed by signal", 0) == 0 || failure.reason.rfind("exit status", 0) == 0)
          << failure.reason;
    } else if (failure.job == 5) {
      EXPECT_EQ(failure.reason, "timed out");
    } else {
      EXPECT_EQ(failure.reason, "exit status 121");
    }
  }
  for (std::size_t job = 0; job < 12; ++job) {
    const bool failed = job == 2 || job == 5 || job == 9;
    EXPECT_EQ(std::filesystem::exists(scratch.path() / std::to_string(job)), !failed) << job;
  }
}

}  // namespace

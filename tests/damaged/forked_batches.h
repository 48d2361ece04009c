// Runs many small jobs in child processes, so that a job that crashes or hangs is
// reported as that job's failure instead of taking the test binary down with it,
// without paying for one process start per job.
//
// Children are forked by the calling process, which must not run other threads.
// Each child runs a contiguous batch of jobs and tells the parent, over a pipe,
// which job it is starting. A child that dies, exits abnormally or stays on one job
// longer than the deadline makes that job a failure; the rest of its batch goes on
// in a new child.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ForkedJobFailure {
  std::size_t job = 0;
  std::string reason;  // "killed by signal 11", "timed out", "exit status 3" ...
};

struct ForkedBatchOptions {
  std::size_t batchSize = 64;
  unsigned workers = 2;
  int jobSeconds = 10;
};

// Runs `job(i)` for every i below `count`, each in some child process. `job` must
// return normally when the job succeeds; anything else fails it.
std::vector<ForkedJobFailure> RunInForkedBatches(std::size_t count, const ForkedBatchOptions& options,
                                                 const std::function<void(std::size_t)>& job);

}  // namespace testing_support

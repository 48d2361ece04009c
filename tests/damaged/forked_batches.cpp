#include "damaged/forked_batches.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

// Present only in sanitizer builds: a child leaves with _exit, which skips the
// leak check that a normal exit would run.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Written by a child after its last job, so that the parent can tell a finished
// batch from a child that died between two jobs.
constexpr std::uint64_t kBatchDone = ~std::uint64_t{0};

struct Batch {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Child {
  pid_t pid = -1;
  int pipe = -1;
  Batch batch;
  std::size_t current = 0;  // the job announced last (the batch's first before any)
  bool done = false;
  Clock::time_point since;
};

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

[[noreturn]] void RunBatchInChild(int pipe, Batch batch, const std::function<void(std::size_t)>& job) {
  for (std::size_t i = batch.begin; i < batch.end; ++i) {
    const std::uint64_t announced = i;
    if (!WriteAll(pipe, &announced, sizeof announced)) _exit(120);
    try {
      job(i);
    } catch (const std::exception&) {
      _exit(121);
    }
  }
  if (__lsan_do_leak_check) __lsan_do_leak_check();
  WriteAll(pipe, &kBatchDone, sizeof kBatchDone);
  _exit(0);
}

Child Spawn(Batch batch, const std::function<void(std::size_t)>& job) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    RunBatchInChild(fds[1], batch, job);
  }
  close(fds[1]);
  Child child;
  child.pid = pid;
  child.pipe = fds[0];
  child.batch = batch;
  child.current = batch.begin;
  child.since = Clock::now();
  return child;
}

std::string ReasonOf(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "ended abnormally";
}

class BatchRunner {
 public:
  BatchRunner(const ForkedBatchOptions& options, const std::function<void(std::size_t)>& job)
      : options_(options), job_(job) {}

  std::vector<ForkedJobFailure> Run(std::size_t count) {
    for (std::size_t begin = 0; begin < count; begin += options_.batchSize) {
      pending_.push_back({begin, std::min(count, begin + options_.batchSize)});
    }
    while (!pending_.empty() || !children_.empty()) {
      while (!pending_.empty() && children_.size() < options_.workers) {
        children_.push_back(Spawn(pending_.front(), job_));
        pending_.pop_front();
      }
      WaitForProgress();
    }
    return std::move(failures_);
  }

 private:
  void WaitForProgress() {
    std::vector<pollfd> fds;
    for (const Child& child : children_) fds.push_back({child.pipe, POLLIN, 0});
    poll(fds.data(), fds.size(), 200);
    for (std::size_t i = children_.size(); i-- > 0;) {
      Child& child = children_[i];
      bool ended = false;
      if (fds[i].revents != 0) ended = !ReadAnnouncements(child);
      if (!ended && Clock::now() - child.since > std::chrono::seconds(options_.jobSeconds)) {
        kill(child.pid, SIGKILL);
        Finish(child, "timed out");
        ended = true;
      } else if (ended) {
        Finish(child, "");
      }
      if (ended) children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  // False once the child's end of the pipe is closed. Each announcement is one
  // write below PIPE_BUF, so the pipe only ever holds whole ones.
  bool ReadAnnouncements(Child& child) {
    std::uint64_t announced[64];
    const ssize_t got = read(child.pipe, announced, sizeof announced);
    if (got <= 0) return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof announced[0]; ++i) {
      if (announced[i] == kBatchDone) {
        child.done = true;
      } else {
        child.current = static_cast<std::size_t>(announced[i]);
        child.since = Clock::now();
      }
    }
    return true;
  }

  // Reaps the child; a child that did not finish its batch fails its current job
  // and leaves the rest of the batch to a new child.
  void Finish(Child& child, const std::string& timeoutReason) {
    int status = 0;
    waitpid(child.pid, &status, 0);
    close(child.pipe);
    const bool clean = child.done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (clean) return;
    failures_.push_back({child.current, timeoutReason.empty() ? ReasonOf(status) : timeoutReason});
    const std::size_t resume = child.current + 1;
    if (resume < child.batch.end) pending_.push_back({resume, child.batch.end});
  }

  ForkedBatchOptions options_;
  const std::function<void(std::size_t)>& job_;
  std::deque<Batch> pending_;
  std::vector<Child> children_;
  std::vector<ForkedJobFailure> failures_;
};

}  // namespace

std::vector<ForkedJobFailure> RunInForkedBatches(std::size_t count, const ForkedBatchOptions& options,
                                                 const std::function<void(std::size_t)>& job) {
  return BatchRunner(options, job).Run(count);
}

}  // namespace testing_support

// Helpers for tests that run the shared lock across processes: memory shared with
// forked children, children that report by exit status, and polling with a limit.
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace lock_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One T in an anonymous shared mapping made before fork, so parent and children
// see the same object. T must work across processes (lock-free atomics do).
template <typename T>
class SharedMemory {
 public:
  SharedMemory() {
    void* mapping =
        ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
    value_ = new (mapping) T();
  }
  ~SharedMemory() {
    value_->~T();
    ::munmap(value_, sizeof(T));
  }
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  T* operator->() const { return value_; }
  T& operator*() const { return *value_; }

 private:
  T* value_ = nullptr;
};

// Raises `maximum` to `value` when it is higher.
inline void RaiseMaximum(std::atomic<int>& maximum, int value) {
  int seen = maximum.load();
  while (seen < value && !maximum.compare_exchange_weak(seen, value)) {
  }
}

// Polls `condition` every millisecond until it holds or `limit` has passed.
inline bool WaitUntil(const std::function<bool()>& condition, milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// Runs `body` in a forked child, which exits with status 0 when it returns true.
// The child leaves with _exit, so nothing of the test framework runs twice.
inline pid_t ForkChild(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  bool succeeded = false;
  try {
    succeeded = body();
  } catch (...) {
  }
  ::_exit(succeeded ? 0 : 1);
}

inline void KillChild(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// True when the child exits with status 0 within `limit`; a child that overstays
// is killed, so a hang fails the test instead of stalling it.
inline bool ChildSucceeds(pid_t pid, milliseconds limit) {
  int status = 0;
  const bool exited = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
  if (!exited) {
    KillChild(pid);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline milliseconds ElapsedSince(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

inline mode_t PermissionBits(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

}  // namespace lock_test

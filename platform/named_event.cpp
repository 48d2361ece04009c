#include "platform/named_event.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr off_t kWordSize = sizeof(uint32_t);

// Without FUTEX_PRIVATE_FLAG the kernel keys the futex by the file and offset, not
// by this process's address, which is what lets other processes wake us.
void FutexWait(uint32_t* word, uint32_t expected, const timespec* relativeTimeout) {
  ::syscall(SYS_futex, word, FUTEX_WAIT, expected, relativeTimeout, nullptr, 0);
}

void FutexWakeOne(uint32_t* word) {
  ::syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

timespec ToTimespec(Clock::duration duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
  return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

void SleepFor(uint32_t timeoutMs) {
  if (timeoutMs != NamedEvent::kInfinite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return;
  }
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

// The file is created by whichever process comes first; later ones find it at its
// full size already. Growing a file that another process has just grown changes
// nothing, so racing creators are harmless.
uint32_t* MapEventWord(int directoryFd, const std::string& name) {
  UniqueFd fd(::openat(directoryFd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                       S_IRUSR | S_IWUSR));
  if (!fd.IsValid()) return nullptr;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  if (status.st_size < kWordSize && ::ftruncate(fd.get(), kWordSize) != 0) return nullptr;
  void* mapping = ::mmap(nullptr, kWordSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  return mapping == MAP_FAILED ? nullptr : static_cast<uint32_t*>(mapping);
}

}  // namespace

NamedEvent::NamedEvent(const std::string& name) : NamedEvent(OpenUserRuntimeDirectory(), name) {}

NamedEvent::NamedEvent(const std::string& directory, const std::string& name)
    : NamedEvent(OpenPrivateDirectory(directory, true), name) {}

NamedEvent::NamedEvent(const PrivateDirectory& directory, const std::string& name) {
  if (directory.IsValid()) word_ = MapEventWord(directory.fd.get(), name);
}

NamedEvent::~NamedEvent() {
  if (word_ != nullptr) ::munmap(word_, kWordSize);
}

void NamedEvent::Set() {
  if (word_ == nullptr) return;
  std::atomic_ref<uint32_t>(*word_).store(1);
  FutexWakeOne(word_);
}

// Any value other than 0 counts as signalled, so a word that holds something
// unexpected is consumed once instead of making every futex wait return at once.
bool NamedEvent::TakeSignal() {
  std::atomic_ref<uint32_t> word(*word_);
  uint32_t seen = word.load();
  while (seen != 0) {
    if (word.compare_exchange_weak(seen, 0)) return true;
  }
  return false;
}

bool NamedEvent::Wait(uint32_t timeoutMs) {
  if (word_ == nullptr) {
    SleepFor(timeoutMs);
    return false;
  }
  const bool unlimited = timeoutMs == kInfinite;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (TakeSignal()) return true;
    if (unlimited) {
      FutexWait(word_, 0, nullptr);
      continue;
    }
    const Clock::duration remaining = deadline - Clock::now();
    if (remaining <= Clock::duration::zero()) return false;
    const timespec timeout = ToTimespec(remaining);
    FutexWait(word_, 0, &timeout);
  }
}

}  // namespace platform

#include "platform/named_counting_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a waiter sleeps between tries at most. A dying holder frees its unit
// without signalling, so waiters must look again on their own; short enough that
// such a unit is picked up quickly, long enough not to spin.
constexpr uint32_t kRetryBoundMs = 25;

// A file identity as the kernel's lock table prints it: device major, minor, inode.
using FileKey = std::tuple<unsigned long, unsigned long, unsigned long long>;

template <typename Number>
bool ParseNumber(std::string_view text, int base, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  return error == std::errc() && stop == end && !text.empty();
}

// "fe:00:10953193": major and minor in hexadecimal, inode in decimal.
std::optional<FileKey> ParseFileKey(std::string_view text) {
  const size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  FileKey key;
  if (!ParseNumber(text.substr(0, first), 16, std::get<0>(key)) ||
      !ParseNumber(text.substr(first + 1, second - first - 1), 16, std::get<1>(key)) ||
      !ParseNumber(text.substr(second + 1), 10, std::get<2>(key))) {
    return std::nullopt;
  }
  return key;
}

std::vector<std::string_view> SplitOnSpaces(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t position = 0;
  while (position < line.size()) {
    const size_t start = line.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    tokens.push_back(line.substr(start, end - start));
    position = end;
  }
  return tokens;
}

// A held flock reads "1: FLOCK  ADVISORY  WRITE 5924 fe:00:10953193 0 EOF"; a
// request still waiting for it has "->" after the number and holds nothing.
std::optional<FileKey> HeldFlockKey(std::string_view line) {
  const std::vector<std::string_view> tokens = SplitOnSpaces(line);
  if (tokens.size() < 6 || tokens[1] != "FLOCK") return std::nullopt;
  return ParseFileKey(tokens[5]);
}

std::optional<std::set<FileKey>> ReadFlockedFiles() {
  std::ifstream table("/proc/locks");
  if (!table) return std::nullopt;
  std::set<FileKey> locked;
  std::string line;
  while (std::getline(table, line)) {
    if (const std::optional<FileKey> key = HeldFlockKey(line)) locked.insert(*key);
  }
  return locked;
}

}  // namespace

NamedCountingLock::NamedCountingLock(const std::string& name, unsigned units)
    : NamedCountingLock(OpenUserRuntimeDirectory(), name, units) {}

NamedCountingLock::NamedCountingLock(const std::string& directory, const std::string& name,
                                     unsigned units)
    : NamedCountingLock(OpenPrivateDirectory(directory, true), name, units) {}

// Processes start their search at different slots, so that they do not all
// contend for slot 0 first.
NamedCountingLock::NamedCountingLock(PrivateDirectory directory, const std::string& name,
                                     unsigned units)
    : directory_(std::move(directory)),
      name_(name),
      units_(units),
      nextStartSlot_(static_cast<unsigned>(::getpid()) * 7u) {}

NamedCountingLock::~NamedCountingLock() {
  for (HeldUnit& unit : held_) GiveBack(unit);
}

std::string NamedCountingLock::SlotName(unsigned slot) const {
  return name_ + "." + std::to_string(slot);
}

NamedCountingLock::Attempt NamedCountingLock::TryAcquireSlot(unsigned slot) {
  UniqueFd fd(::openat(directory_.fd.get(), SlotName(slot).c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
  if (!fd.IsValid()) return Attempt::kBroken;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return (errno == EWOULDBLOCK || errno == EINTR) ? Attempt::kBusy : Attempt::kBroken;
  }
  const std::lock_guard guard(heldMutex_);
  held_.push_back(HeldUnit{std::move(fd), ::getpid()});
  return Attempt::kAcquired;
}

// Broken only when no slot could even be tried: then waiting would never end.
NamedCountingLock::Attempt NamedCountingLock::TryAcquireAny() {
  if (!IsUsable() || units_ == 0) return Attempt::kBroken;
  const unsigned start = nextStartSlot_.fetch_add(1);
  bool anyBusy = false;
  for (unsigned offset = 0; offset < units_; ++offset) {
    const Attempt attempt = TryAcquireSlot((start + offset) % units_);
    if (attempt == Attempt::kAcquired) return attempt;
    anyBusy = anyBusy || attempt == Attempt::kBusy;
  }
  return anyBusy ? Attempt::kBusy : Attempt::kBroken;
}

bool NamedCountingLock::TryAcquire() { return TryAcquireAny() == Attempt::kAcquired; }

bool NamedCountingLock::Acquire(uint32_t timeoutMs, NamedEvent* releaseEvent) {
  const bool unlimited = timeoutMs == kInfinite;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const Attempt attempt = TryAcquireAny();
    if (attempt != Attempt::kBusy) return attempt == Attempt::kAcquired;
    uint32_t pauseMs = kRetryBoundMs;
    if (!unlimited) {
      const auto remaining =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (remaining <= 0) return false;
      pauseMs = static_cast<uint32_t>(std::min<long long>(remaining, kRetryBoundMs));
    }
    if (releaseEvent != nullptr) {
      releaseEvent->Wait(pauseMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
  }
}

// An explicit unlock, not just the close: a child forked while the unit was held
// shares the open file, and the close alone would leave the lock held by the
// child's copy. A unit inherited by a forked child is only closed there, so the
// child never frees its parent's unit.
void NamedCountingLock::GiveBack(HeldUnit& unit) {
  if (unit.owner == ::getpid()) ::flock(unit.fd.get(), LOCK_UN);
  unit.fd.Reset();
}

bool NamedCountingLock::Release(int32_t* previousCount) {
  const std::lock_guard guard(heldMutex_);
  if (held_.empty()) return false;
  // The kernel writes its lock table in pieces; while other processes lock and
  // unlock, a reading can miss lines, some of them this object's own. Its own units
  // are held whatever the table says.
  if (previousCount != nullptr) {
    const unsigned heldHere = static_cast<unsigned>(held_.size());
    const unsigned atMostFree = units_ > heldHere ? units_ - heldHere : 0;
    *previousCount = static_cast<int32_t>(std::min(CountFreeUnits(), atMostFree));
  }
  GiveBack(held_.back());
  held_.pop_back();
  return true;
}

unsigned NamedCountingLock::HeldByThis() const {
  const std::lock_guard guard(heldMutex_);
  return static_cast<unsigned>(held_.size());
}

unsigned NamedCountingLock::CountFreeUnits() const {
  if (const std::optional<unsigned> fromTable = CountFreeUnitsFromLockTable()) return *fromTable;
  return CountFreeUnitsByProbing();
}

// A slot file that does not exist yet has never been locked, so it is free; one
// that is not a regular file can never be locked, so it is not.
std::optional<unsigned> NamedCountingLock::CountFreeUnitsFromLockTable() const {
  if (!IsUsable()) return 0u;
  const std::optional<std::set<FileKey>> locked = ReadFlockedFiles();
  if (!locked) return std::nullopt;
  unsigned freeUnits = 0;
  for (unsigned slot = 0; slot < units_; ++slot) {
    struct stat status {};
    if (::fstatat(directory_.fd.get(), SlotName(slot).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) ++freeUnits;
      continue;
    }
    const FileKey key{major(status.st_dev), minor(status.st_dev), status.st_ino};
    if (S_ISREG(status.st_mode) && locked->count(key) == 0) ++freeUnits;
  }
  return freeUnits;
}

unsigned NamedCountingLock::CountFreeUnitsByProbing() const {
  if (!IsUsable()) return 0;
  unsigned freeUnits = 0;
  for (unsigned slot = 0; slot < units_; ++slot) {
    UniqueFd fd(
        ::openat(directory_.fd.get(), SlotName(slot).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.IsValid()) {
      if (errno == ENOENT) ++freeUnits;
      continue;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ++freeUnits;
  }
  return freeUnits;
}

}  // namespace platform

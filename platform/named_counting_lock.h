// A counting lock of N units shared by name among all processes of this user.
//
// Each unit is a slot file "<name>.<index>" in the per-user private directory, and
// holding a unit means holding an exclusive flock on one of them. The kernel drops
// such a lock when the last descriptor of its open file goes away, so the units of
// a process that dies (killed, crashed) come back by themselves. Every acquisition
// opens its own descriptor: flock belongs to the open file, so two locks of one
// process (two engines, or one engine holding two units) exclude each other like
// locks of different processes do.
//
// Units are not tied to a thread: Release gives back the unit this object took
// last, whichever thread took it; only the count matters to the other holders.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/named_event.h"
#include "platform/private_directory.h"
#include "platform/unique_fd.h"

namespace platform {

class NamedCountingLock {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFF;

  // The lock `name` of `units` units in the per-user directory.
  NamedCountingLock(const std::string& name, unsigned units);
  // The same in `directory`, which must pass the private-directory checks (it is
  // created when missing); lets tests keep their locks apart from everyone else's.
  NamedCountingLock(const std::string& directory, const std::string& name, unsigned units);
  // Gives back every unit this object still holds.
  ~NamedCountingLock();

  NamedCountingLock(const NamedCountingLock&) = delete;
  NamedCountingLock& operator=(const NamedCountingLock&) = delete;

  // False when no private directory could be had; every acquisition then fails.
  bool IsUsable() const { return directory_.IsValid(); }
  unsigned units() const { return units_; }

  // Takes a free unit if there is one, without waiting.
  bool TryAcquire();

  // Takes a unit, waiting at most `timeoutMs` (kInfinite: without limit). Between
  // tries it waits on `releaseEvent` when given, else sleeps, never longer than a
  // short bound each time: a unit freed by a dying process signals nothing. Fails
  // at once when the slot files cannot be opened at all.
  bool Acquire(uint32_t timeoutMs, NamedEvent* releaseEvent = nullptr);

  // Gives back the unit this object acquired most recently; false, with nothing
  // done, when it holds none. When `previousCount` is not null it receives the
  // number of free units just before the release (see CountFreeUnits).
  bool Release(int32_t* previousCount = nullptr);

  unsigned HeldByThis() const;

  // Free units as seen by everyone: the units whose slot is not locked by any open
  // file. Read from the kernel's lock table, which disturbs nobody; when that table
  // cannot be read, found by probing each slot.
  unsigned CountFreeUnits() const;
  // The kernel's table (/proc/locks) lists every flock with the device and inode of
  // its file; a slot is held when its inode is listed. Empty when the table cannot
  // be read. Locks of processes in another PID namespace are not listed there.
  std::optional<unsigned> CountFreeUnitsFromLockTable() const;
  // Tries each slot without waiting and lets go at once. Holders are never
  // disturbed, but a concurrent TryAcquire may see a probed slot as busy for that
  // instant.
  unsigned CountFreeUnitsByProbing() const;

 private:
  enum class Attempt { kAcquired, kBusy, kBroken };

  struct HeldUnit {
    UniqueFd fd;
    pid_t owner;  // the process that took it, see GiveBack
  };

  NamedCountingLock(PrivateDirectory directory, const std::string& name, unsigned units);

  std::string SlotName(unsigned slot) const;
  Attempt TryAcquireSlot(unsigned slot);
  Attempt TryAcquireAny();
  static void GiveBack(HeldUnit& unit);

  PrivateDirectory directory_;
  std::string name_;
  unsigned units_;
  std::atomic<unsigned> nextStartSlot_;
  mutable std::mutex heldMutex_;
  std::vector<HeldUnit> held_;
};

}  // namespace platform

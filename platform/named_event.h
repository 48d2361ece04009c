// An auto-reset event shared by name among all processes of this user.
//
// The event is a 4-byte file in the per-user private directory, mapped shared into
// every process that opens it and used as a futex word: 1 means signalled. Because
// the futex is not process-private, a Set in one process wakes a waiter in another.
// Set wakes one waiter; a signal nobody waits for stays pending until the next Wait
// takes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/private_directory.h"

namespace platform {

class NamedEvent {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFF;

  // Opens (creating when needed) the event `name` in the per-user directory.
  explicit NamedEvent(const std::string& name);
  // The same in `directory`, which must pass the private-directory checks (it is
  // created when missing); lets tests keep their events apart from everyone else's.
  NamedEvent(const std::string& directory, const std::string& name);
  ~NamedEvent();

  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // False when the directory was refused or the file could not be made or mapped.
  bool IsUsable() const { return word_ != nullptr; }

  // Signals the event and wakes one waiter, if any. Does nothing when unusable.
  void Set();

  // Takes the signal, waiting at most `timeoutMs` (kInfinite: without limit) for
  // one to arrive; true when it was taken, which resets the event. An unusable
  // event just sleeps for the time-out and returns false.
  bool Wait(uint32_t timeoutMs);

 private:
  NamedEvent(const PrivateDirectory& directory, const std::string& name);

  bool TakeSignal();

  uint32_t* word_ = nullptr;  // the shared mapping; null when unusable
};

}  // namespace platform

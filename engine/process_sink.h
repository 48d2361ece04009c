// CProcessSink: the cross-process access lock around every CHM file access.
//
// The throttle around CHM file access shared by every engine of every process of
// this user: a counting lock of 32 units, and an auto-reset event signalled when a
// unit is given back.
//
// Each engine's AccessLock (engine/access_lock.h) holds one sink and brackets every
// CHM file access with Acquire and Release on its calling thread. Both objects are
// found by fixed names, so all sinks share one count. When either cannot be had,
// its member stays null and access runs unthrottled: Acquire fails at once and
// Release does nothing.
//
// Every Acquire is one unit and every Release gives one back, whatever thread calls
// it. The sink does not nest: the AccessLock counts nested brackets (reading a
// merged-file list while the set is being rebuilt) and only the outermost acquires,
// so one engine never holds two units and 32 engines cannot deadlock waiting for a
// second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/not4copy.h"
#include "platform/named_counting_lock.h"
#include "platform/named_event.h"

class CProcessSink : public CNot4Copy {
 public:
  static constexpr unsigned kUnits = 32;

  // Opens (creating when needed) the shared objects in the per-user directory.
  CProcessSink();
  // The same objects in `directory` instead, which must pass the same
  // private-directory checks; lets tests run their own lock.
  explicit CProcessSink(const std::string& directory);
  // Closes the event, then the lock; a unit still held is given back.
  virtual ~CProcessSink();

  // Takes one unit, waiting at most `ms` milliseconds (0xFFFFFFFF: without limit).
  virtual bool Acquire(uint32_t ms);
  // Gives back one unit taken through this sink, storing the number of free units
  // before the release in `previousCount` when it is not null (left unchanged when
  // this sink held none); then, when `signal`, sets the release event.
  virtual void Release(int32_t* previousCount, bool signal);
  // Waits at most `ms` for the release event; true when it was signalled, which
  // resets it. False at once when there is no event.
  virtual bool WaitForRelease(uint32_t ms);

 private:
  // A null `directory` means the per-user one.
  explicit CProcessSink(const std::string* directory);

  // Declared in creation order; destroyed in the reverse one.
  std::unique_ptr<platform::NamedCountingLock> semaphore;
  std::unique_ptr<platform::NamedEvent> releaseEvent;
};

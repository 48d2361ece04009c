// The access lock's guard for code that reads CHM files in an engine's brackets:
// AccessLock::Guard on the engine's own lock, so that a file read beside an
// engine's operation nests in them and shares their unit. Code that holds no
// engine holds an AccessLock of its own and uses AccessLock::Guard directly.
#pragma once

#include "engine/access_lock.h"
#include "engine/chm_parser.h"

class ChmAccessGuard : public AccessLock::Guard {
 public:
  explicit ChmAccessGuard(CHMParser& engine) : AccessLock::Guard(engine.GetAccessLock()) {}
  explicit ChmAccessGuard(AccessLock& lock) : AccessLock::Guard(lock) {}
};

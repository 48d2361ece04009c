// Holds one unit of the cross-process access lock for the lifetime of a scope, so
// that every acquisition is paired with one release on every path out, exceptions
// included.
#pragma once

#include "chm_parser.h"

class ChmAccessGuard {
 public:
  explicit ChmAccessGuard(CHMParser& engine) : engine_(engine) { engine_.LockChmAccess(); }
  ~ChmAccessGuard() { engine_.UnlockChmAccess(); }
  ChmAccessGuard(const ChmAccessGuard&) = delete;
  ChmAccessGuard& operator=(const ChmAccessGuard&) = delete;

 private:
  CHMParser& engine_;
};

// The per-user directory that holds the files behind the cross-process access lock
// and its release event.
//
// Those files decide how many CHM readers of this user run at once, so nobody else
// may create, replace or hold them: the directory must be one that only this user
// can enter. Everything else about it is refused rather than repaired, and a caller
// that gets no directory runs without the lock.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace platform {

struct PrivateDirectory {
  UniqueFd fd;       // open on the directory itself; invalid when it was refused
  std::string path;  // empty when it was refused

  bool IsValid() const { return fd.IsValid(); }
};

// Opens `path` when it is a real directory (a symbolic link is refused, not
// followed), owned by the effective user, with no permission bits for group or
// others. With `createMissing`, a directory that does not exist yet is first made
// with mode 0700.
PrivateDirectory OpenPrivateDirectory(const std::string& path, bool createMissing);

// "/tmp/chmsearch-<uid>": where the files live when the session has no runtime
// directory of its own.
std::string FallbackRuntimeDirectoryPath();

// `xdgRuntimeDir` (may be null) when it is an absolute path that passes the checks
// above (it is never created: the session owns it); otherwise `fallbackPath`, made
// when missing and checked the same way.
PrivateDirectory OpenUserRuntimeDirectory(const char* xdgRuntimeDir,
                                          const std::string& fallbackPath);

// The same for this process: $XDG_RUNTIME_DIR, else FallbackRuntimeDirectoryPath().
PrivateDirectory OpenUserRuntimeDirectory();

}  // namespace platform

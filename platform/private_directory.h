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

// "/tmp/chmsearch-<uid>": where the files live when the user has no runtime
// directory of their own.
std::string FallbackRuntimeDirectoryPath();

// "/run/user/<uid>": the runtime directory the system's login manager keeps for a
// user while any session of theirs is open.
std::string SessionRuntimeDirectoryPath();

// `sessionPath` when it passes the checks above (it is never created: the login
// manager owns it); otherwise `fallbackPath`, made when missing and checked the
// same way.
PrivateDirectory OpenUserRuntimeDirectory(const std::string& sessionPath, const std::string& fallbackPath);

// The same for this process's user. Chosen from the user id alone, never from the
// environment: every process of the user must find the same lock, and a cron job
// or an ssh login sees another $XDG_RUNTIME_DIR, or none, than a desktop session.
PrivateDirectory OpenUserRuntimeDirectory();

}  // namespace platform

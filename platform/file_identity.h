// What identifies one version of a file on disk: its device and inode, size,
// modification time and status-change time. A file rewritten in place and given
// back its old modification time (`touch -r`) still gets a new status-change time,
// which no unprivileged caller can set, so a cache keyed by all five notices it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <string>

namespace platform {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedNanoseconds = 0;

  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of what `status` describes.
FileIdentity IdentityOf(const struct stat& status);
// The identity of the file open on `fd`; false when fstat fails.
bool IdentityOfDescriptor(int fd, FileIdentity& identity);
// Whether the file open on `fd` is the version `expected` describes: what was read
// of, or kept for, that version is then true of the bytes read through `fd`.
bool DescriptorIsVersion(int fd, const FileIdentity& expected);
// The identity of the file `nativePath` names (symbolic links followed); false when
// stat fails.
bool IdentityOfPath(const std::string& nativePath, FileIdentity& identity);

// A path that opens the file open on `fd` itself, for libraries that take a path
// and open the file on their own: "/proc/self/fd/<fd>", which names the open file
// even after its name was renamed over, unlinked or pointed elsewhere. Empty when
// that path does not lead to the same file (no /proc mounted): no path then is
// safe from being swapped between the caller's check and the library's open.
std::string ReopenablePath(int fd);
// Whether ReopenablePath works in this process (/proc is mounted).
bool CanReopenOpenFiles();

}  // namespace platform

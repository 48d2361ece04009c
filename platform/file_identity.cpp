/*
 * Reduces stat results to comparable records, so that a descriptor and a path can be tested for
 * naming the same file. Both routes fill the record through IdentityOf and leave the caller's
 * record untouched on failure.
 */
#include "platform/file_identity.h"

#include <fcntl.h>

#include "platform/unique_fd.h"

namespace platform {
namespace {

int64_t Nanoseconds(const struct timespec& time) {
  // Widened before multiplying, so a 32-bit time_t cannot overflow; 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.modifiedNanoseconds = Nanoseconds(status.st_mtim);
  identity.changedNanoseconds = Nanoseconds(status.st_ctim);
  return identity;
}

bool IdentityOfDescriptor(int fd, FileIdentity& identity) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  identity = IdentityOf(status);
  return true;
}

bool DescriptorIsVersion(int fd, const FileIdentity& expected) {
  FileIdentity open;
  return IdentityOfDescriptor(fd, open) && open == expected;
}

bool IdentityOfPath(const std::string& nativePath, FileIdentity& identity) {
  struct stat status {};
  if (stat(nativePath.c_str(), &status) != 0) return false;
  identity = IdentityOf(status);
  return true;
}

std::string ReopenablePath(int fd) {
  FileIdentity open;
  FileIdentity named;
  if (fd < 0 || !IdentityOfDescriptor(fd, open)) return {};
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Compares device and inode only, since a write between the two stat calls may change size and
  // times of the same file.
  if (!IdentityOfPath(path, named) || named.device != open.device || named.inode != open.inode) return {};
  return path;
}

bool CanReopenOpenFiles() {
  // The root directory serves as a probe that needs no file of its own.
  const UniqueFd self(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return !ReopenablePath(self.get()).empty();
}

}  // namespace platform

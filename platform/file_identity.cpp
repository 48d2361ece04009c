#include "platform/file_identity.h"

namespace platform {
namespace {

int64_t Nanoseconds(const struct timespec& time) {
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

bool IdentityOfPath(const std::string& nativePath, FileIdentity& identity) {
  struct stat status {};
  if (stat(nativePath.c_str(), &status) != 0) return false;
  identity = IdentityOf(status);
  return true;
}

}  // namespace platform

#include "platform/private_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

constexpr mode_t kGroupAndOtherBits = S_IRWXG | S_IRWXO;

// Checked on the open descriptor rather than by path, so the directory cannot be
// swapped between the check and its use.
bool IsPrivateToUs(int directoryFd) {
  struct stat status {};
  if (::fstat(directoryFd, &status) != 0) return false;
  return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & kGroupAndOtherBits) == 0;
}

}  // namespace

PrivateDirectory OpenPrivateDirectory(const std::string& path, bool createMissing) {
  if (path.empty()) return {};
  // EEXIST is expected, and anything else shows up when opening; mkdir does not
  // follow a symbolic link that sits at `path`.
  if (createMissing) ::mkdir(path.c_str(), S_IRWXU);
  // O_NOFOLLOW makes a symbolic link in the last component fail the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.IsValid() || !IsPrivateToUs(fd.get())) return {};
  return PrivateDirectory{std::move(fd), path};
}

std::string FallbackRuntimeDirectoryPath() {
  return "/tmp/chmsearch-" + std::to_string(::geteuid());
}

std::string SessionRuntimeDirectoryPath() {
  return "/run/user/" + std::to_string(::geteuid());
}

PrivateDirectory OpenUserRuntimeDirectory(const std::string& sessionPath, const std::string& fallbackPath) {
  PrivateDirectory session = OpenPrivateDirectory(sessionPath, false);
  if (session.IsValid()) return session;
  return OpenPrivateDirectory(fallbackPath, true);
}

PrivateDirectory OpenUserRuntimeDirectory() {
  return OpenUserRuntimeDirectory(SessionRuntimeDirectoryPath(), FallbackRuntimeDirectoryPath());
}

}  // namespace platform

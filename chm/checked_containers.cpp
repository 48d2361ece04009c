#include "chm/checked_containers.h"

#include <sys/stat.h>


bool CheckedContainers::StateOf(const std::string& nativePath, FileState& state) {
  struct stat info {};
  if (stat(nativePath.c_str(), &info) != 0) return false;
  state.path = nativePath;
  state.device = info.st_dev;
  state.inode = info.st_ino;
  state.size = info.st_size;
  state.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool CheckedContainers::Contains(const std::string& nativePath, ChmContainerFacts& facts) const {
  FileState now;
  if (!StateOf(nativePath, now)) return false;
  for (const auto& [state, found] : checked) {
    if (state == now) {
      facts = found;
      return true;
    }
  }
  return false;
}

void CheckedContainers::Add(const std::string& nativePath, const ChmContainerFacts& facts) {
  FileState state;
  ChmContainerFacts known;
  if (StateOf(nativePath, state) && !Contains(nativePath, known)) checked.emplace_back(std::move(state), facts);
}

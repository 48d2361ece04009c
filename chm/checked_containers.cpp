#include "chm/checked_containers.h"

#include <sys/stat.h>

#include <algorithm>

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

bool CheckedContainers::Contains(const std::string& nativePath) const {
  FileState now;
  if (!StateOf(nativePath, now)) return false;
  return std::find(checked.begin(), checked.end(), now) != checked.end();
}

void CheckedContainers::Add(const std::string& nativePath) {
  FileState state;
  if (StateOf(nativePath, state) && std::find(checked.begin(), checked.end(), state) == checked.end()) {
    checked.push_back(std::move(state));
  }
}

#include "chm/checked_containers.h"

bool CheckedContainers::StateOf(const std::string& nativePath, FileState& state) {
  if (!platform::IdentityOfPath(nativePath, state.identity)) return false;
  state.path = nativePath;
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

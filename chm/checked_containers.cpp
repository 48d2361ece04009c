#include "chm/checked_containers.h"

bool CheckedContainers::Contains(const platform::FileIdentity& identity, ChmContainerFacts& facts) const {
  for (const auto& [known, found] : checked) {
    if (known == identity) {
      facts = found;
      return true;
    }
  }
  return false;
}

void CheckedContainers::Add(const platform::FileIdentity& identity, const ChmContainerFacts& facts) {
  ChmContainerFacts known;
  if (!Contains(identity, known)) checked.emplace_back(identity, facts);
}

/*
 * A linear search by file identity answers lookups, and adding runs the same search first, so the
 * facts stored first for an identity stay.
 */
#include "chm/checked_containers.h"

bool CheckedContainers::Contains(const platform::FileIdentity& identity, ChmContainerFacts& facts) const {
  for (const auto& [known, found] : checked_) {
    if (known == identity) {
      facts = found;
      return true;
    }
  }
  return false;
}

void CheckedContainers::Add(const platform::FileIdentity& identity, const ChmContainerFacts& facts) {
  ChmContainerFacts known;
  if (!Contains(identity, known)) checked_.emplace_back(identity, facts);
}

/*
 * Maps each path to one shared index under a mutex; Find compares identities and leaves a stale
 * index in place until Put overwrites it.
 */
#include "engine/own_index_shelf.h"

std::shared_ptr<const OwnIndex> OwnIndexShelf::Find(const std::u16string& chmPath,
                                                    const platform::FileIdentity& identity) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = indexes_.find(chmPath);
  if (found == indexes_.end() || !(found->second->Identity() == identity)) return nullptr;
  return found->second;
}

void OwnIndexShelf::Put(const std::u16string& chmPath, std::shared_ptr<const OwnIndex> index) {
  const std::lock_guard<std::mutex> lock(mutex_);
  indexes_[chmPath] = std::move(index);
}

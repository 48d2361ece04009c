// Own indexes in memory, by the path of the CHM file they were built from and its
// version: one engine's, or shared by the engines of a host that runs several
// side by side (each then finds what another built). Safe from any number of
// threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "fts/own_index.h"
#include "platform/file_identity.h"

class OwnIndexShelf {
 public:
  // The index kept for the file at `chmPath` in version `identity`; null when none.
  std::shared_ptr<const OwnIndex> Find(const std::u16string& chmPath, const platform::FileIdentity& identity) const;
  // Keeps `index` for `chmPath`, in place of any index of another version.
  void Put(const std::u16string& chmPath, std::shared_ptr<const OwnIndex> index);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::u16string, std::shared_ptr<const OwnIndex>> indexes_;
};

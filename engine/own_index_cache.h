// Own indexes kept between runs, one file each, in the user's cache folder
// ($XDG_CACHE_HOME/chmsearch/, ~/.cache/chmsearch/ when that is unset).
//
// The folder is the user's alone (0700, refused when it is a link or open to
// others) and its files 0600. A file is named by the identity of the CHM file its
// index was built from (device, inode, size, modification and status-change time)
// and the format version, so a CHM file that changes in any way finds no index of
// its old self. Each is written to a temporary file and renamed into place, so two
// processes that build the same index at once both succeed and a reader never sees
// half a file; a file that is damaged, cut short, of another version or not ours
// fails the index's own checks and is removed. The folder is held to a size (512
// MiB, or CHMSEARCH_CACHE_SIZE bytes, with a K, M or G suffix): after each write the
// least recently used files go first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fts/own_index.h"
#include "platform/file_identity.h"
#include "platform/private_directory.h"

class OwnIndexCache {
 public:
  static constexpr uint64_t kDefaultMaxBytes = uint64_t{512} << 20;

  // The user's cache folder, made when missing; not usable (with Problem() saying
  // why) when it cannot be had.
  static std::shared_ptr<OwnIndexCache> OpenDefault();
  // A cache in `folder` (made when missing), holding at most `maxBytes`.
  OwnIndexCache(const std::string& folder, uint64_t maxBytes);

  bool IsUsable() const { return directory_.IsValid(); }
  const std::string& Problem() const { return problem_; }
  const std::string& Folder() const { return folder_; }

  // The index kept for the CHM file `identity` names; nothing when none is, or
  // the one kept is not sound (it is then removed).
  std::optional<OwnIndex> Find(const platform::FileIdentity& identity) const;
  // Keeps `index` under the identity it was built from; false when it cannot be
  // written.
  bool Store(const OwnIndex& index) const;

  // The file name an index of `identity` is kept under.
  static std::string FileNameOf(const platform::FileIdentity& identity);

 private:
  void KeepWithinBounds() const;

  std::string folder_;
  uint64_t maxBytes_;
  platform::PrivateDirectory directory_;
  std::string problem_;
};

// CHMSEARCH_CACHE_SIZE read as a byte count ("300M", "1G", "65536"); nothing when
// unset or not a count.
std::optional<uint64_t> CacheSizeFromEnvironment();

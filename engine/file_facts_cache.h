// What a long-running host may keep of each CHM file between searches: the
// container check's verdict and the topic count of the file's table of contents.
// Both stay true while the file does not change, and both cost a walk of the file
// (its whole directory; its whole contents sitemap) that a host searching one help
// set again and again, as a viewer does while the user types, need not repeat.
//
// Every fact is held with the identity of the file it was read from (device, inode,
// size, modification and status-change time) and used only while the file still
// has that identity: a file replaced, or rewritten in place with its old
// modification time put back, is read and checked again.
//
// Opt-in (CHMParser::KeepFileFacts): an engine without it keeps nothing from one
// search to the next. Such an engine also keeps what its searches read of the
// topic tables, not here but in the process's TopicTableStore, which all engines
// that keep file facts share, as those bytes are many and the same for them all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chm/checked_containers.h"
#include "platform/file_identity.h"

class FileFactsCache {
 public:
  // Beyond this many topic counts the cache starts afresh, so that a host that
  // walks through many help sets in its lifetime does not grow without end.
  static constexpr size_t kMaxFiles = 1024;

  // The container check's verdicts, handed to CHMFile::Open, which keeps each with
  // the identity of the file it checked.
  CheckedContainers& Containers() { return containers_; }

  // The topic count read from `nativePath` (with `fallbackSitemap`, the contents
  // path a merge entry gave), when the file is still the one it was read from.
  std::optional<int32_t> TopicCount(const std::string& nativePath, const std::u16string& fallbackSitemap) const;
  // Keeps `count`, read from `nativePath` while it had the identity `readFrom`;
  // nothing is kept when the file has changed since.
  void AddTopicCount(const std::string& nativePath, const std::u16string& fallbackSitemap,
                     const platform::FileIdentity& readFrom, int32_t count);

  size_t FileCount() const { return topicCounts_.size(); }

 private:
  struct TopicCountFact {
    std::string path;
    std::u16string fallbackSitemap;
    platform::FileIdentity identity;
    int32_t count = 0;
  };

  CheckedContainers containers_;
  std::vector<TopicCountFact> topicCounts_;
};

// What the searches of engines that keep file facts have read of each file's topic
// tables (decompressed pieces and resolved topics), kept between searches for the
// whole process: a viewer runs several engines on the same help set, and one copy
// serves them all.
//
// What is kept of a file is held with the identity of the file it was read from
// and handed out only for that identity, so a file replaced, or rewritten in place
// with its old modification time put back, is read afresh. A search's additions
// are kept only while the path still names the file they were read from.
//
// Bounded: beyond its byte budget the store forgets whole files, the least
// recently used first; a file that alone needs more than the budget is not kept.
//
// Thread-safe. What Find hands out never changes, so a search reads it without
// holding the store's lock; Add publishes a new set for the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chm/kept_topic_tables.h"
#include "platform/file_identity.h"

class TopicTableStore {
 public:
  // Enough for the tables of help sets with hundreds of thousands of topics.
  static constexpr size_t kDefaultByteBudget = size_t{48} << 20;

  explicit TopicTableStore(size_t byteBudget = kDefaultByteBudget) : byteBudget_(byteBudget) {}
  TopicTableStore(const TopicTableStore&) = delete;
  TopicTableStore& operator=(const TopicTableStore&) = delete;

  // The one store of the process.
  static TopicTableStore& Shared();

  // What is kept of `nativePath` as the file `identity` describes; null when
  // nothing is.
  std::shared_ptr<const TopicTablesKept> Find(const std::string& nativePath, const platform::FileIdentity& identity);
  // Keeps the additions of `search`, read from `nativePath` while it had the
  // identity `readFrom`, with what is kept of that file; nothing is kept when the
  // path now names another file or another version. What is kept of earlier
  // versions is forgotten.
  void Add(const std::string& nativePath, const platform::FileIdentity& readFrom, KeptTopicTables& search);

  size_t FileCount() const;
  // The bytes of all pieces and records kept.
  size_t ByteCount() const;

 private:
  struct KeptFile {
    std::string path;
    platform::FileIdentity identity;
    std::shared_ptr<const TopicTablesKept> tables;
    uint64_t lastUse = 0;
  };

  // The file kept of `nativePath` in any version; null when none.
  KeptFile* FileOf(const std::string& nativePath);
  void Forget(const std::string& nativePath);
  // Forgets least recently used files, other than `keep`, until all fit.
  void EvictBeyondBudget(const KeptFile& keep);
  size_t ByteCountLocked() const;

  const size_t byteBudget_;
  mutable std::mutex mutex_;
  uint64_t useClock_ = 0;
  // Few files (the help sets of one host): looked through in turn.
  std::vector<KeptFile> files_;
};

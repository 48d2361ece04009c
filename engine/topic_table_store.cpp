/*
 * Keeps one published set of topic tables per native path, with the identity of the file it was
 * read from and a use stamp that orders the files for eviction. Find stamps and hands out the set;
 * Add merges a search's additions into a new set, publishes it and then evicts. Find, Add and the
 * two public counters take the mutex, while the private helpers expect it to be held already: a
 * thread must not lock a std::mutex twice.
 */
#include "engine/topic_table_store.h"

#include <algorithm>
#include <utility>

TopicTableStore& TopicTableStore::Shared() {
  // Never destroyed: engines on other threads may still search while the process
  // runs its exit handlers.
  static TopicTableStore* const store = new TopicTableStore();
  return *store;
}

std::shared_ptr<const TopicTablesKept> TopicTableStore::Find(const std::string& nativePath,
                                                           const platform::FileIdentity& identity) {
  const std::lock_guard lock(mutex_);
  KeptFile* file = FileOf(nativePath);
  // An entry of another version stays in place here; Add drops it once a search brings tables of
  // the current version.
  if (file == nullptr || file->identity != identity) return nullptr;
  file->lastUse = ++useClock_;
  return file->tables;
}

void TopicTableStore::Add(const std::string& nativePath, const platform::FileIdentity& readFrom,
                          KeptTopicTables& search) {
  if (!search.HasAdditions()) return;
  platform::FileIdentity now;
  // Asks the file system before the lock is taken, so a slow disk does not hold up other searches.
  if (!platform::IdentityOfPath(nativePath, now) || now != readFrom) return;
  const std::lock_guard lock(mutex_);
  KeptFile* file = FileOf(nativePath);
  if (file != nullptr && file->identity != readFrom) {
    Forget(nativePath);
    file = nullptr;
  }
  // Another engine may have kept more of the same file meanwhile: the union, made
  // anew, since searches may be reading the one published.
  std::shared_ptr<const TopicTablesKept> merged = search.Merged(file != nullptr ? file->tables.get() : nullptr);
  if (merged->bytes > byteBudget_) {
    // The smaller set published before goes too, so the next search of this path starts with
    // nothing kept.
    Forget(nativePath);
    return;
  }
  // The null `tables` must be filled before anything counts bytes, because ByteCountLocked
  // dereferences it in each entry.
  if (file == nullptr) file = &files_.emplace_back(KeptFile{nativePath, readFrom, nullptr, 0});
  file->tables = std::move(merged);
  file->lastUse = ++useClock_;
  EvictBeyondBudget(*file);
}

void TopicTableStore::Forget(const std::string& nativePath) {
  std::erase_if(files_, [&](const KeptFile& kept) { return kept.path == nativePath; });
}

TopicTableStore::KeptFile* TopicTableStore::FileOf(const std::string& nativePath) {
  const auto found = std::find_if(files_.begin(), files_.end(), [&](const KeptFile& kept) { return kept.path == nativePath; });
  // The pointer is good only until files_ grows or loses an entry, which is why Add clears its own
  // after Forget.
  return found == files_.end() ? nullptr : &*found;
}

void TopicTableStore::EvictBeyondBudget(const KeptFile& keep) {
  // A copy, because `keep` refers into files_: erasing an entry before it shifts the later ones
  // down, and the reference would then name another file.
  const std::string kept = keep.path;
  while (ByteCountLocked() > byteBudget_) {
    auto oldest = files_.end();
    for (auto it = files_.begin(); it != files_.end(); ++it) {
      if (it->path != kept && (oldest == files_.end() || it->lastUse < oldest->lastUse)) oldest = it;
    }
    if (oldest == files_.end()) return;
    files_.erase(oldest);
  }
}

size_t TopicTableStore::FileCount() const {
  const std::lock_guard lock(mutex_);
  return files_.size();
}

size_t TopicTableStore::ByteCount() const {
  const std::lock_guard lock(mutex_);
  return ByteCountLocked();
}

size_t TopicTableStore::ByteCountLocked() const {
  size_t bytes = 0;
  for (const KeptFile& file : files_) bytes += file.tables->bytes;
  return bytes;
}

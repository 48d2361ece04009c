#include "engine/body_text_store.h"

#include <utility>

BodyTextStore& BodyTextStore::Shared() {
  // Never destroyed: engines on other threads may still use it while the process
  // ends.
  static BodyTextStore* const store = new BodyTextStore();
  return *store;
}

size_t BodyTextStore::BytesOf(const Key& key, const KeptBodyText& text) {
  // The strings, and about what the list and map nodes around them take.
  constexpr size_t kEntryOverhead = 256;
  return (text.text.capacity() + key.topicPath.capacity()) * sizeof(char16_t) + kEntryOverhead;
}

BodyTextStore::Text BodyTextStore::Find(const platform::FileIdentity& file, const std::u16string& topicPath) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = byKey_.find(Key{file, topicPath});
  if (found == byKey_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->text;
}

void BodyTextStore::Add(const platform::FileIdentity& file, const std::u16string& topicPath, Text text) {
  if (!text) return;
  Key key{file, topicPath};
  const size_t bytes = BytesOf(key, *text);
  if (bytes > byteBudget_ / 4) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  // Two engines may read the same page at once; the text is the same.
  if (byKey_.count(key) != 0) return;
  entries_.push_front(Entry{key, std::move(text), bytes});
  byKey_.emplace(std::move(key), entries_.begin());
  bytes_ += bytes;
  EvictBeyondBudget();
}

void BodyTextStore::EvictBeyondBudget() {
  while (bytes_ > byteBudget_ && !entries_.empty()) {
    const Entry& oldest = entries_.back();
    bytes_ -= oldest.bytes;
    byKey_.erase(oldest.key);
    entries_.pop_back();
  }
}

size_t BodyTextStore::TextCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

size_t BodyTextStore::ByteCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

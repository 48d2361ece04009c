// The body text of topic pages that searches of engines keeping file facts have
// summarised, kept for the whole process so that the next search showing the same
// page cuts its summary without reading, decompressing and reducing the page again.
//
// A viewer searches again with every key the user types: "but", "butt", "butto"
// show largely the same best pages, and a summary costs far more than the rest of
// such a search. The body text depends on the page alone and the summary only on
// the body text, the keywords and the file's language, so a summary cut from kept
// text is the one the page would give.
//
// Every text is held with the identity of the file it was read from (device, inode,
// size, modification and status-change time) and the topic path it was asked for,
// and handed out only for that identity: a file replaced, or rewritten in place
// with its old modification time put back, is read afresh.
//
// Bounded: beyond its byte budget the store forgets the least recently used texts;
// a text larger than a quarter of the budget is not kept.
//
// Thread-safe. What Find hands out never changes, so a caller reads it without
// holding the store's lock.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/file_identity.h"

struct KeptBodyText {
  // As CHMIntruder::ExtractBodyText leaves it.
  std::u16string text;
  // The language of the file, which picks how its summaries are cut.
  uint32_t lcid = 0;
};

class BodyTextStore {
 public:
  static constexpr size_t kDefaultByteBudget = size_t{16} << 20;

  explicit BodyTextStore(size_t byteBudget = kDefaultByteBudget) : byteBudget_(byteBudget) {}
  BodyTextStore(const BodyTextStore&) = delete;
  BodyTextStore& operator=(const BodyTextStore&) = delete;

  // The one store of the process.
  static BodyTextStore& Shared();

  using Text = std::shared_ptr<const KeptBodyText>;

  // The text kept of page `topicPath` of the file version `file`; null when none.
  Text Find(const platform::FileIdentity& file, const std::u16string& topicPath);
  // Keeps `text`, read from page `topicPath` of the file version `file`.
  void Add(const platform::FileIdentity& file, const std::u16string& topicPath, Text text);

  size_t TextCount() const;
  size_t ByteCount() const;

 private:
  struct Key {
    platform::FileIdentity file;
    std::u16string topicPath;

    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    Key key;
    Text text;
    size_t bytes = 0;
  };

  static size_t BytesOf(const Key& key, const KeptBodyText& text);
  void EvictBeyondBudget();

  const size_t byteBudget_;
  mutable std::mutex mutex_;
  // Most recently used first.
  std::list<Entry> entries_;
  std::map<Key, std::list<Entry>::iterator> byKey_;
  size_t bytes_ = 0;
};

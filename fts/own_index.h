// A full-text index of our own for a CHM file whose built-in index is missing,
// empty or does not describe its pages: every word of every topic's page (its
// title's words and its text's words apart, as the built-in index keeps them), with
// the topic numbers of the file's topic table and each word's positions in the
// page. Lookups answer what the built-in index answers for the same keyword and
// flags (whole words, prefixes, stemming, titles only), into the same topic set,
// so evaluation, ranking and summaries are those of every file.
//
// The index lives in one block of bytes, the same whether just built or read from
// a cache file (which may be mapped rather than read), and is used in place:
//
//   header (kHeaderBytes): "CHMSOWN\0", format version, topics in the topic table,
//     word count, text units, blob bytes, the identity of the CHM file it was built
//     from (device, inode, size, modification and status-change time), and a
//     checksum of everything after the header;
//   words: per word, in order of text (body words before title words of the same
//     text), 16 bytes: where its text starts and how long it is (UTF-16 units),
//     whether it is a title word, where its blob starts and how many topics it has;
//   text: the words' UTF-16 units;
//   blobs: per word, per topic: the topic number's distance from the one before,
//     the number of positions, each position's distance from the one before, all as
//     7-bit variable-length integers;
//   listed topics, for a file without a topic table of its own (files compiled
//     without full-text search have none): per topic 8 bytes, where its title starts
//     in the list's text and how long its title and its path are; then that text,
//     title and path after each other (UTF-16 units). Topic numbers are then places
//     in this list.
//
// Bytes from a cache file are untrusted: FromBytes checks every count and offset
// against the block and the checksum before anything is used, and the blobs are
// decoded with bounds checks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_identity.h"

class CSRTopicInfoArr;
class TopicTables;
struct KeywordSlot;

class OwnIndex {
 public:
  // Also counts changes of how pages are split into words: an index kept by an
  // earlier version is then built again.
  static constexpr uint32_t kFormatVersion = 4;
  static constexpr size_t kHeaderBytes = 104;

  // The block an index is read from; it must not change while an index uses it.
  class Bytes {
   public:
    virtual ~Bytes() = default;
    virtual std::span<const uint8_t> View() const = 0;
  };

  // The index in `bytes`, or nothing when they are not a sound index of this format.
  static std::optional<OwnIndex> FromBytes(std::shared_ptr<const Bytes> bytes);

  // Adds every topic of every word that `keyword` (folded as the search folds it)
  // matches under `searchFlags` (SEARCH_* bits) to `topicSet`, titles and paths from
  // `tables` (the file's topic tables; null for an index that lists its topics).
  // False when no word matched.
  bool Search(const std::u16string& keyword, uint32_t searchFlags, TopicTables* tables, CSRTopicInfoArr& topicSet,
              KeywordSlot slot) const;

  // The words `keyword` matches, by their place in the word table.
  std::vector<uint32_t> Matches(const std::u16string& keyword, uint32_t searchFlags) const;

  size_t WordCount() const { return wordCount_; }
  std::u16string WordText(uint32_t word) const;
  bool IsTitleWord(uint32_t word) const;
  // The topics of `word`, each with its positions; false when its blob is damaged.
  struct TopicPositions {
    uint32_t topic = 0;
    std::vector<uint32_t> positions;
  };
  bool TopicsOf(uint32_t word, std::vector<TopicPositions>& topics) const;

  // How many topics of the topic table the index was built from.
  uint32_t TopicTotal() const { return topicTotal_; }
  // Whether the index lists its topics itself (the file has no topic table), and
  // the title and path of one of them (false when it lists no such topic).
  bool ListsTopics() const { return listedTopics_ > 0; }
  bool ListedTopic(uint32_t topic, std::u16string& title, std::u16string& path) const;
  // The CHM file it was built from.
  const platform::FileIdentity& Identity() const { return identity_; }
  std::span<const uint8_t> Serialized() const { return bytes_->View(); }

 private:
  OwnIndex() = default;
  // Where word `word`'s record starts.
  const uint8_t* WordRecord(uint32_t word) const { return words_ + size_t{word} * 16; }
  std::u16string_view TextOf(uint32_t word) const;
  std::pair<const uint8_t*, const uint8_t*> BlobOf(uint32_t word) const;

  std::shared_ptr<const Bytes> bytes_;
  const uint8_t* words_ = nullptr;
  const char16_t* text_ = nullptr;
  const uint8_t* blobs_ = nullptr;
  uint64_t blobBytes_ = 0;
  const uint8_t* listRecords_ = nullptr;
  const uint8_t* listText_ = nullptr;
  uint32_t listedTopics_ = 0;
  uint32_t listTextUnits_ = 0;
  uint32_t wordCount_ = 0;
  uint32_t textUnits_ = 0;
  uint32_t topicTotal_ = 0;
  platform::FileIdentity identity_;
};

// The checksum of the header: of every byte after it.
uint64_t OwnIndexChecksum(std::span<const uint8_t> bytes);

// Collects words topic by topic into an OwnIndex.
class OwnIndexBuilder {
 public:
  // The words of topic `topic`, title words and text words apart. Topics come in
  // any order, each once.
  void AddTopic(uint32_t topic, const std::vector<std::u16string>& titleWords,
                const std::vector<std::u16string>& bodyWords);
  // For a file without a topic table: the next topic's title and path, in the
  // index's own list; returns its number, for AddTopic.
  uint32_t ListTopic(const std::u16string& title, const std::u16string& path);
  // The index of the topics added, built from the file `identity` names, whose
  // topic table holds `topicTotal` topics (those listed, when any were); nothing
  // when it outgrows the format (4 Gi UTF-16 units of words).
  std::optional<OwnIndex> Finish(uint32_t topicTotal, const platform::FileIdentity& identity);

 private:
  struct Collected {
    std::vector<uint32_t> topics;
    std::vector<uint32_t> starts;  // where each topic's positions start
    std::vector<uint32_t> positions;
  };
  void AddWords(uint32_t topic, const std::vector<std::u16string>& words, bool title);

  std::vector<std::pair<std::u16string, bool>> keys_;
  std::vector<Collected> collected_;
  std::string listRecords_;
  std::string listText_;
  uint32_t listedTopics_ = 0;
  std::unordered_map<std::u16string, uint32_t> bodyIds_;
  std::unordered_map<std::u16string, uint32_t> titleIds_;
};

/*
 * Builds, checks and searches a word index held as one block of bytes: header, word records, word
 * text, position blobs, then an optional topic list. OwnIndexBuilder gathers words topic by topic;
 * Finish sorts and writes them and passes the block to FromBytes, which checks it and sets
 * pointers into it. Search finds the matching words, decodes each one's blob and records its
 * topics in the result set. Titles and paths come from the index's own list when it has one,
 * otherwise from the caller's topic tables.
 */
#include "fts/own_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "api/chmsearch.h"
#include "chm/topic_tables.h"
#include "fts/location_decoder.h"
#include "query/porter_stemmer.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr char kMagic[8] = {'C', 'H', 'M', 'S', 'O', 'W', 'N', '\0'};
// Text offset in 16-bit units (4 bytes), text length (2), title flag (1), a zero byte, blob offset
// (4) and topic count (4). Finish writes this layout, and the readers rely on its offsets 0, 4, 6,
// 8 and 12.
constexpr size_t kWordRecordBytes = 16;
// The checksum takes bytes 96 to 103, so the word records Finish writes start at 104; kHeaderBytes
// has to agree with that.
constexpr size_t kChecksumAt = 96;
// As in the built-in index's lookups: a word list of this many topics meets nearly
// every piece of a large file's topic tables, which are then read all at once.
constexpr uint32_t kTopicsForWholeTables = 256;
// No real page has more words than this; a count beyond it is damage.
constexpr uint32_t kMostPositions = 1u << 24;

uint32_t U32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
uint64_t U64(const uint8_t* at) { return uint64_t{U32(at)} | uint64_t{U32(at + 4)} << 32; }
uint16_t U16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

void PutU16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void PutU32(std::string& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(value >> 16));
}
void PutU64(std::string& out, uint64_t value) {
  PutU32(out, static_cast<uint32_t>(value));
  PutU32(out, static_cast<uint32_t>(value >> 32));
}
// Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes 0xAC
// 0x02.
void PutVarint(std::string& out, uint32_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}
// Takes at most five bytes. The fifth is shifted by 28 and has room for four bits only, so it must
// be below 0x10: FF FF FF FF 0F is the largest value, and FF FF FF FF 10 is refused. On false,
// `at` may have moved.
bool ReadVarint(const uint8_t*& at, const uint8_t* end, uint32_t& value) {
  value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (at == end) return false;
    const uint8_t byte = *at++;
    value |= uint32_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return shift < 28 || byte < 0x10;
  }
  return false;
}

// Owns the bytes of an index built in memory. The view points into the string, which stays
// unchanged for the object's whole life.
class StringBytes final : public OwnIndex::Bytes {
 public:
  explicit StringBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> View() const override {
    return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::string bytes_;
};

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The scan of a stemming lookup starts at the keyword's stem less its last
// character, where the keyword's other forms begin (as the built-in lookups do).
std::u16string StemScanStart(const std::u16string& keyword, const std::u16string& stem) {
  // For "happy", whose stem is "happi", the scan starts at "happ", since the keyword itself does
  // not begin with its stem. A one-letter stem is kept whole, and an empty one gives way to the
  // keyword, or the scan would cover every word.
  std::u16string start = stem.size() > 1 ? stem.substr(0, stem.size() - 1) : stem;
  return start.empty() ? keyword : start;
}

// Positions as the built-in index's lists give them: the first, then each one's
// distance from the one before, in 16 bits.
void Deltas(const std::vector<uint32_t>& positions, std::vector<uint16_t>& deltas) {
  deltas.clear();
  uint32_t previous = 0;
  for (const uint32_t position : positions) {
    // Positions 3, 10 and 70000 give 3, 7 and 65535: a gap too wide for 16 bits is capped, where a
    // plain cast would turn 69990 into 4454.
    const uint32_t delta = position - previous;
    deltas.push_back(static_cast<uint16_t>(std::min<uint32_t>(delta, std::numeric_limits<uint16_t>::max())));
    previous = position;
  }
}

}  // namespace

uint64_t OwnIndexChecksum(std::span<const uint8_t> bytes) {
  // FNV-1a over 8-byte words: fast enough to check a cache file of tens of
  // megabytes on every search, and any changed byte changes it.
  uint64_t hash = 0xCBF29CE484222325ull;
  // The header is left out because it holds the checksum, which Finish fills in after computing
  // it.
  size_t at = OwnIndex::kHeaderBytes;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 0x100000001B3ull;
    hash ^= hash >> 29;
  }
  for (; at < bytes.size(); ++at) hash = (hash ^ bytes[at]) * 0x100000001B3ull;
  return hash;
}

std::optional<OwnIndex> OwnIndex::FromBytes(std::shared_ptr<const Bytes> bytes) {
  if (bytes == nullptr) return std::nullopt;
  const std::span<const uint8_t> view = bytes->View();
  if (view.size() < kHeaderBytes || std::memcmp(view.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  const uint8_t* header = view.data();
  if (U32(header + 8) != kFormatVersion) return std::nullopt;
  OwnIndex index;
  index.topicTotal_ = U32(header + 12);
  index.wordCount_ = U32(header + 16);
  index.textUnits_ = U32(header + 20);
  index.blobBytes_ = U64(header + 24);
  index.identity_.device = static_cast<dev_t>(U64(header + 32));
  index.identity_.inode = static_cast<ino_t>(U64(header + 40));
  index.identity_.size = static_cast<off_t>(U64(header + 48));
  index.identity_.modifiedNanoseconds = static_cast<int64_t>(U64(header + 56));
  index.identity_.changedNanoseconds = static_cast<int64_t>(U64(header + 64));
  index.listedTopics_ = U32(header + 72);
  index.listTextUnits_ = U32(header + 76);
  const uint64_t expected = uint64_t{kHeaderBytes} + uint64_t{index.wordCount_} * kWordRecordBytes +
                            uint64_t{index.textUnits_} * 2 + index.blobBytes_ + uint64_t{index.listedTopics_} * 8 +
                            uint64_t{index.listTextUnits_} * 2;
  // The other terms are 32-bit counts times 16 at most, so only the 64-bit blob length could make
  // the sum wrap around and match by chance. A length above the whole block's size is therefore
  // refused by itself.
  if (index.blobBytes_ > view.size() || expected != view.size()) return std::nullopt;
  if (U64(header + kChecksumAt) != OwnIndexChecksum(view)) return std::nullopt;
  index.words_ = view.data() + kHeaderBytes;
  // The text is 2-byte aligned: the header and word records are of even length.
  index.text_ = reinterpret_cast<const char16_t*>(index.words_ + size_t{index.wordCount_} * kWordRecordBytes);
  index.blobs_ = reinterpret_cast<const uint8_t*>(index.text_ + index.textUnits_);
  index.listRecords_ = index.blobs_ + index.blobBytes_;
  index.listText_ = index.listRecords_ + size_t{index.listedTopics_} * 8;
  // ListedTopic reads title and path without a bounds check, so every record must lie within the
  // list text. The sum is taken in 64 bits, where an offset near 2^32 cannot wrap.
  for (uint32_t topic = 0; topic < index.listedTopics_; ++topic) {
    const uint8_t* record = index.listRecords_ + size_t{topic} * 8;
    if (uint64_t{U32(record)} + U16(record + 4) + U16(record + 6) > index.listTextUnits_) return std::nullopt;
  }
  // Lookups search the words by their order and read each blob up to the next one:
  // both must hold for every word.
  uint32_t previousBlob = 0;
  for (uint32_t word = 0; word < index.wordCount_; ++word) {
    const uint8_t* record = index.WordRecord(word);
    const uint64_t textEnd = uint64_t{U32(record)} + U16(record + 4);
    const uint32_t blob = U32(record + 8);
    if (textEnd > index.textUnits_ || record[6] > 1 || blob < previousBlob || blob > index.blobBytes_) {
      return std::nullopt;
    }
    previousBlob = blob;
    if (word > 0) {
      const std::u16string_view before = index.TextOf(word - 1);
      const std::u16string_view text = index.TextOf(word);
      // One text may stand twice, as a body word (flag 0) and then as a title word (flag 1). The
      // `>=` refuses the reverse order and true duplicates.
      if (before > text || (before == text && index.IsTitleWord(word - 1) >= index.IsTitleWord(word))) {
        return std::nullopt;
      }
    }
  }
  // The pointers set above lead into the buffer, so the index shares its ownership; moving the
  // shared pointer leaves the buffer where it is.
  index.bytes_ = std::move(bytes);
  return index;
}

// The view is good only while the buffer is held. `word` must be below wordCount_; FromBytes has
// already checked that its text lies within the block.
std::u16string_view OwnIndex::TextOf(uint32_t word) const {
  const uint8_t* record = WordRecord(word);
  return {text_ + U32(record), U16(record + 4)};
}

std::u16string OwnIndex::WordText(uint32_t word) const { return std::u16string(TextOf(word)); }

bool OwnIndex::ListedTopic(uint32_t topic, std::u16string& title, std::u16string& path) const {
  if (topic >= listedTopics_) return false;
  const uint8_t* record = listRecords_ + size_t{topic} * 8;
  // The list follows the blobs, whose length is odd as often as not: its units are
  // read byte by byte.
  const auto read = [this](uint32_t from, uint16_t units, std::u16string& into) {
    into.resize(units);
    for (uint16_t i = 0; i < units; ++i) into[i] = static_cast<char16_t>(U16(listText_ + (size_t{from} + i) * 2));
  };
  read(U32(record), U16(record + 4), title);
  read(U32(record) + U16(record + 4), U16(record + 6), path);
  return true;
}

bool OwnIndex::IsTitleWord(uint32_t word) const { return WordRecord(word)[6] != 0; }

std::pair<const uint8_t*, const uint8_t*> OwnIndex::BlobOf(uint32_t word) const {
  const uint32_t begin = U32(WordRecord(word) + 8);
  // The last word has no successor, so its blob runs to the end of the blob area.
  const uint64_t end = word + 1 < wordCount_ ? U32(WordRecord(word + 1) + 8) : blobBytes_;
  return {blobs_ + begin, blobs_ + end};
}

// A blob holds, for each topic, the topic delta, the number of positions and the position deltas.
// Topic 5 at positions 0 and 4, then topic 9 at position 2, is stored as 5, 2, 0, 4, 4, 1, 2. On
// false, `topics` keeps what was decoded up to the break.
bool OwnIndex::TopicsOf(uint32_t word, std::vector<TopicPositions>& topics) const {
  topics.clear();
  auto [at, end] = BlobOf(word);
  const uint32_t count = U32(WordRecord(word) + 12);
  uint32_t topic = 0;
  for (uint32_t t = 0; t < count; ++t) {
    uint32_t delta = 0;
    uint32_t positions = 0;
    if (!ReadVarint(at, end, delta) || !ReadVarint(at, end, positions)) return false;
    // Every position takes a byte at least.
    if (positions > kMostPositions || positions > static_cast<size_t>(end - at)) return false;
    topic += delta;
    TopicPositions& entry = topics.emplace_back();
    entry.topic = topic;
    entry.positions.reserve(positions);
    uint32_t position = 0;
    for (uint32_t p = 0; p < positions; ++p) {
      if (!ReadVarint(at, end, delta)) return false;
      position += delta;
      entry.positions.push_back(position);
    }
  }
  return true;
}

// The keyword is compared unit for unit, without folding case, so it must come in the form in
// which the words were added.
std::vector<uint32_t> OwnIndex::Matches(const std::u16string& keyword, uint32_t searchFlags) const {
  std::vector<uint32_t> matches;
  if (keyword.empty()) return matches;
  const bool titlesOnly = (searchFlags & SEARCH_TITLES_ONLY) != 0;
  const bool prefix = (searchFlags & SEARCH_PREFIX_MATCH) != 0;
  // Prefix matching wins when both flags are set.
  const bool stemming = !prefix && (searchFlags & SEARCH_STEMMING) != 0;
  const CPorterStemmer stemmer;
  const std::u16string stem = stemming ? stemmer.Stem(keyword) : std::u16string();
  const std::u16string start = stemming ? StemScanStart(keyword, stem) : keyword;
  // The first word not before `start`.
  uint32_t low = 0;
  uint32_t high = wordCount_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (TextOf(middle) < std::u16string_view(start)) low = middle + 1;
    else high = middle;
  }
  for (uint32_t word = low; word < wordCount_; ++word) {
    const std::u16string_view text = TextOf(word);
    // The words are sorted, so the candidates lie together and the first word outside the range
    // ends the scan. In a whole-word lookup at most two pass, the body word and the title word.
    if (prefix || stemming ? !StartsWith(text, start) : text != keyword) break;
    if (titlesOnly && !IsTitleWord(word)) continue;
    if (stemming && text != keyword && stemmer.Stem(text) != stem) continue;
    matches.push_back(word);
  }
  return matches;
}

// True when a word matched, even if none of its topics could be recorded. `tables` may be null
// only when the index lists its topics itself.
bool OwnIndex::Search(const std::u16string& keyword, uint32_t searchFlags, TopicTables* tables,
                      CSRTopicInfoArr& topicSet, KeywordSlot slot) const {
  if (!ListsTopics() && tables == nullptr) return false;
  const std::vector<uint32_t> matches = Matches(keyword, searchFlags);
  std::vector<TopicPositions> topics;
  std::vector<uint16_t> deltas;
  ResolvedTopic scratch;
  std::u16string listedTitle;
  std::u16string listedPath;
  for (const uint32_t word : matches) {
    const bool title = IsTitleWord(word);
    // A blob that fails to decode costs only the topics after the damage.
    TopicsOf(word, topics);
    if (!ListsTopics() && topics.size() >= kTopicsForWholeTables) tables->ReadAllPieces();
    for (const TopicPositions& entry : topics) {
      Deltas(entry.positions, deltas);
      if (!ListsTopics()) {
        // A topic that cannot be resolved costs only itself.
        RecordTopicOccurrences(*tables, topicSet, entry.topic, slot, title, deltas, scratch);
        continue;
      }
      // Asking the set first spares reading the strings of a topic already met. The two strings
      // moved from below can be reused, because ListedTopic resizes and rewrites them in full.
      if (topicSet.RecordKnownTopic(entry.topic, slot.index, slot.count, title, deltas)) continue;
      if (!ListedTopic(entry.topic, listedTitle, listedPath)) continue;
      topicSet.RecordKeywordOccurrences(entry.topic, std::move(listedTitle), std::move(listedPath), slot.index,
                                        slot.count, title, deltas);
    }
  }
  return !matches.empty();
}

// Returns the number under which ListedTopic finds the entry. Offsets count 16-bit units, and the
// path follows its title: a first topic with a title of 5 units and a path of 8 has its path at 5,
// and the next topic starts at 13. Texts are cut at 65535 units to fit their length fields.
uint32_t OwnIndexBuilder::ListTopic(const std::u16string& title, const std::u16string& path) {
  const auto units = [](const std::u16string& text) {
    return static_cast<uint16_t>(std::min<size_t>(text.size(), std::numeric_limits<uint16_t>::max()));
  };
  PutU32(listRecords_, static_cast<uint32_t>(listText_.size() / 2));
  PutU16(listRecords_, units(title));
  PutU16(listRecords_, units(path));
  for (size_t i = 0; i < units(title); ++i) PutU16(listText_, static_cast<uint16_t>(title[i]));
  for (size_t i = 0; i < units(path); ++i) PutU16(listText_, static_cast<uint16_t>(path[i]));
  return listedTopics_++;
}

void OwnIndexBuilder::AddTopic(uint32_t topic, const std::vector<std::u16string>& titleWords,
                               const std::vector<std::u16string>& bodyWords) {
  AddWords(topic, titleWords, true);
  AddWords(topic, bodyWords, false);
}

void OwnIndexBuilder::AddWords(uint32_t topic, const std::vector<std::u16string>& words, bool title) {
  // Title and body words have separate ids, so one text can become two words of the index. An id
  // is the word's place in both keys_ and collected_, which must grow together.
  auto& ids = title ? titleIds_ : bodyIds_;
  // A word skipped for its length still uses up its position, so the words around it keep their
  // true distance.
  for (size_t position = 0; position < words.size(); ++position) {
    // Longer words are no words a person types: they are left out of the index
    // rather than cut.
    if (words[position].size() > std::numeric_limits<uint16_t>::max()) continue;
    const auto [found, added] = ids.try_emplace(words[position], static_cast<uint32_t>(collected_.size()));
    if (added) {
      keys_.emplace_back(words[position], title);
      collected_.emplace_back();
    }
    Collected& word = collected_[found->second];
    // The positions of all topics share one list, and `starts` marks where each topic's run
    // begins. Only the last topic is compared, so a topic returned to after another would get a
    // second run.
    if (word.topics.empty() || word.topics.back() != topic) {
      word.topics.push_back(topic);
      word.starts.push_back(static_cast<uint32_t>(word.positions.size()));
    }
    word.positions.push_back(static_cast<uint32_t>(position));
  }
}

std::optional<OwnIndex> OwnIndexBuilder::Finish(uint32_t topicTotal, const platform::FileIdentity& identity) {
  std::vector<uint32_t> order(keys_.size());
  std::iota(order.begin(), order.end(), 0u);
  // Pairs compare by text and then by flag, false first, which is the order FromBytes demands.
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
  std::string records;
  std::string text;
  std::string blobs;
  std::vector<uint32_t> byTopic;
  for (const uint32_t id : order) {
    Collected& word = collected_[id];
    const std::u16string& wordText = keys_[id].first;
    PutU32(records, static_cast<uint32_t>(text.size() / 2));
    PutU16(records, static_cast<uint16_t>(wordText.size()));
    records += static_cast<char>(keys_[id].second ? 1 : 0);
    records += '\0';
    PutU32(records, static_cast<uint32_t>(blobs.size()));
    PutU32(records, static_cast<uint32_t>(word.topics.size()));
    for (const char16_t unit : wordText) PutU16(text, static_cast<uint16_t>(unit));
    // Pages come in storage order; the blob lists topics by number.
    byTopic.resize(word.topics.size());
    std::iota(byTopic.begin(), byTopic.end(), 0u);
    std::sort(byTopic.begin(), byTopic.end(), [&word](uint32_t a, uint32_t b) { return word.topics[a] < word.topics[b]; });
    uint32_t previousTopic = 0;
    for (const uint32_t i : byTopic) {
      // A run ends where the next one added begins, so `i + 1` follows the order of adding, not of
      // topic numbers. With topics {7, 3}, starts {0, 2} and positions {1, 4, 0}, topic 3 is
      // written first as 3, 1, 0 and then topic 7 as 4, 2, 1, 3.
      const uint32_t begin = word.starts[i];
      const uint32_t end = i + 1 < word.topics.size() ? word.starts[i + 1] : static_cast<uint32_t>(word.positions.size());
      PutVarint(blobs, word.topics[i] - previousTopic);
      previousTopic = word.topics[i];
      PutVarint(blobs, end - begin);
      uint32_t previousPosition = 0;
      for (uint32_t p = begin; p < end; ++p) {
        PutVarint(blobs, word.positions[p] - previousPosition);
        previousPosition = word.positions[p];
      }
    }
    // Releases the word's lists once they are written, while the blobs are still growing.
    word = Collected();
  }
  std::string bytes(kMagic, sizeof kMagic);
  PutU32(bytes, OwnIndex::kFormatVersion);
  PutU32(bytes, topicTotal);
  PutU32(bytes, static_cast<uint32_t>(order.size()));
  PutU32(bytes, static_cast<uint32_t>(text.size() / 2));
  PutU64(bytes, blobs.size());
  PutU64(bytes, static_cast<uint64_t>(identity.device));
  PutU64(bytes, static_cast<uint64_t>(identity.inode));
  PutU64(bytes, static_cast<uint64_t>(identity.size));
  PutU64(bytes, static_cast<uint64_t>(identity.modifiedNanoseconds));
  PutU64(bytes, static_cast<uint64_t>(identity.changedNanoseconds));
  PutU32(bytes, listedTopics_);
  PutU32(bytes, static_cast<uint32_t>(listText_.size() / 2));
  bytes.resize(kChecksumAt, '\0');
  // Holds the checksum's place until the rest of the block is complete.
  PutU64(bytes, 0);
  bytes += records;
  bytes += text;
  bytes += blobs;
  bytes += listRecords_;
  bytes += listText_;
  keys_.clear();
  collected_.clear();
  bodyIds_.clear();
  titleIds_.clear();
  const uint64_t checksum =
      OwnIndexChecksum({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  for (size_t i = 0; i < 8; ++i) bytes[kChecksumAt + i] = static_cast<char>((checksum >> (8 * i)) & 0xFF);
  listRecords_.clear();
  listText_.clear();
  listedTopics_ = 0;
  // The new block passes the same checks as any other, so Finish can return nothing too; the
  // builder is empty by then either way.
  return OwnIndex::FromBytes(std::make_shared<StringBytes>(std::move(bytes)));
}

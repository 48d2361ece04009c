#include "fts/own_index.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "api/chmsearch.h"
#include "chm/topic_tables.h"
#include "fts/location_decoder.h"
#include "query/porter_stemmer.h"
#include "ranking/topic_info_arr.h"

namespace {

// As in the built-in index's lookups: a word list of this many topics meets nearly
// every piece of a large file's topic tables, which are then read all at once.
constexpr uint32_t kTopicsForWholeTables = 256;

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The scan of a stemming lookup starts at the keyword's stem less its last
// character, where the keyword's other forms begin (as the built-in lookups do).
std::u16string StemScanStart(const std::u16string& keyword, const std::u16string& stem) {
  std::u16string start = stem.size() > 1 ? stem.substr(0, stem.size() - 1) : stem;
  return start.empty() ? keyword : start;
}

// Positions as the built-in index's lists give them: the first, then each one's
// distance from the one before, in 16 bits.
void Deltas(const uint32_t* positions, uint32_t count, std::vector<uint16_t>& deltas) {
  deltas.clear();
  uint32_t previous = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t delta = positions[i] - previous;
    deltas.push_back(static_cast<uint16_t>(std::min<uint32_t>(delta, std::numeric_limits<uint16_t>::max())));
    previous = positions[i];
  }
}

}  // namespace

OwnIndex::OwnIndex(std::vector<Word> words, std::vector<TopicPositions> topics, std::vector<uint32_t> positions,
                   uint32_t topicTotal)
    : words_(std::move(words)), topics_(std::move(topics)), positions_(std::move(positions)), topicTotal_(topicTotal) {}

size_t OwnIndex::Bytes() const {
  size_t bytes = topics_.size() * sizeof(TopicPositions) + positions_.size() * sizeof(uint32_t);
  for (const Word& word : words_) bytes += sizeof(Word) + word.text.size() * sizeof(char16_t);
  return bytes;
}

std::vector<size_t> OwnIndex::Matches(const std::u16string& keyword, uint32_t searchFlags) const {
  std::vector<size_t> matches;
  if (keyword.empty()) return matches;
  const bool titlesOnly = (searchFlags & SEARCH_TITLES_ONLY) != 0;
  const bool prefix = (searchFlags & SEARCH_PREFIX_MATCH) != 0;
  const bool stemming = !prefix && (searchFlags & SEARCH_STEMMING) != 0;
  const CPorterStemmer stemmer;
  const std::u16string stem = stemming ? stemmer.Stem(keyword) : std::u16string();
  const std::u16string start = stemming ? StemScanStart(keyword, stem) : keyword;
  auto at = std::lower_bound(words_.begin(), words_.end(), start,
                             [](const Word& word, const std::u16string& text) { return word.text < text; });
  for (; at != words_.end(); ++at) {
    const Word& word = *at;
    if (prefix || stemming ? !StartsWith(word.text, start) : word.text != keyword) break;
    if (titlesOnly && !word.title) continue;
    if (stemming && word.text != keyword && stemmer.Stem(word.text) != stem) continue;
    matches.push_back(static_cast<size_t>(at - words_.begin()));
  }
  return matches;
}

bool OwnIndex::Search(const std::u16string& keyword, uint32_t searchFlags, TopicTables& tables,
                      CSRTopicInfoArr& topicSet, KeywordSlot slot) const {
  const std::vector<size_t> matches = Matches(keyword, searchFlags);
  std::vector<uint16_t> deltas;
  ResolvedTopic read;
  const bool handOver = !tables.KeepsTopics();
  for (const size_t index : matches) {
    const Word& word = words_[index];
    if (word.topicCount >= kTopicsForWholeTables) tables.ReadAllPieces();
    for (uint32_t t = word.firstTopic; t < word.firstTopic + word.topicCount; ++t) {
      const TopicPositions& entry = topics_[t];
      Deltas(positions_.data() + entry.firstPosition, entry.positionCount, deltas);
      if (handOver) {
        if (topicSet.RecordKnownTopic(entry.topic, slot.index, slot.count, word.title, deltas)) continue;
        if (!tables.ReadOnce(entry.topic, read)) continue;
        topicSet.RecordKeywordOccurrences(entry.topic, std::move(read.title), std::move(read.path), slot.index,
                                          slot.count, word.title, deltas);
        continue;
      }
      const ResolvedTopic* resolved = tables.Resolve(entry.topic);
      if (resolved == nullptr) continue;
      topicSet.RecordKeywordOccurrences(entry.topic, resolved->title, resolved->path, slot.index, slot.count,
                                        word.title, deltas);
    }
  }
  return !matches.empty();
}

void OwnIndexBuilder::AddTopic(uint32_t topic, const std::vector<std::u16string>& titleWords,
                               const std::vector<std::u16string>& bodyWords) {
  AddWords(topic, titleWords, true);
  AddWords(topic, bodyWords, false);
}

void OwnIndexBuilder::AddWords(uint32_t topic, const std::vector<std::u16string>& words, bool title) {
  auto& ids = title ? titleIds_ : bodyIds_;
  for (size_t position = 0; position < words.size(); ++position) {
    const auto [found, added] = ids.try_emplace(words[position], static_cast<uint32_t>(collected_.size()));
    if (added) {
      keys_.emplace_back(words[position], title);
      collected_.emplace_back();
    }
    Collected& word = collected_[found->second];
    if (word.topics.empty() || word.topics.back() != topic) {
      word.topics.push_back(topic);
      word.starts.push_back(static_cast<uint32_t>(word.positions.size()));
    }
    word.positions.push_back(static_cast<uint32_t>(position));
  }
}

OwnIndex OwnIndexBuilder::Finish(uint32_t topicTotal) {
  std::vector<uint32_t> order(keys_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
  std::vector<OwnIndex::Word> words;
  std::vector<OwnIndex::TopicPositions> topics;
  std::vector<uint32_t> positions;
  words.reserve(order.size());
  for (const uint32_t id : order) {
    Collected& word = collected_[id];
    words.push_back({std::move(keys_[id].first), keys_[id].second, static_cast<uint32_t>(topics.size()),
                     static_cast<uint32_t>(word.topics.size())});
    for (size_t i = 0; i < word.topics.size(); ++i) {
      const uint32_t begin = word.starts[i];
      const uint32_t end = i + 1 < word.topics.size() ? word.starts[i + 1] : static_cast<uint32_t>(word.positions.size());
      topics.push_back({word.topics[i], static_cast<uint32_t>(positions.size()), end - begin});
      positions.insert(positions.end(), word.positions.begin() + begin, word.positions.begin() + end);
    }
    std::vector<uint32_t>().swap(word.topics);
    std::vector<uint32_t>().swap(word.positions);
    std::vector<uint32_t>().swap(word.starts);
  }
  keys_.clear();
  collected_.clear();
  bodyIds_.clear();
  titleIds_.clear();
  return OwnIndex(std::move(words), std::move(topics), std::move(positions), topicTotal);
}

#include "engine/index_choice.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "fts/page_words.h"
#include "fts/search_index.h"
#include "topics/chm_intruder.h"

namespace {

// A few pages say enough: a garbled index misses nearly every word, a sound one
// nearly none. Few pages and few lookups keep the judgement cheap beside a search.
constexpr uint64_t kTopicsTried = 12;
constexpr size_t kPagesSampled = 3;
constexpr size_t kWordsSampled = 12;
constexpr size_t kWordsPerPage = 6;
constexpr uint64_t kSampleBytes = 64 * 1024;

// Words a page's text stands on, not its markup or numbers: the longer ones, which
// a compiler indexes whatever its stop words.
bool IsTellingWord(const std::u16string& word) {
  if (std::all_of(word.begin(), word.end(), [](char16_t c) { return c < 0x80 && (c < u'a' || c > u'z'); })) {
    return false;
  }
  const bool beyondAscii = std::any_of(word.begin(), word.end(), [](char16_t c) { return c >= 0x80; });
  return beyondAscii || word.size() >= 5;
}

std::vector<std::u16string> SampleWords(const CHMFile& file, const TopicTableUnits& units) {
  TopicTables tables(file, units);
  const PageWordSplitter splitter(file.GetLcid());
  std::vector<std::u16string> sample;
  std::unordered_set<std::u16string> seen;
  size_t pages = 0;
  ResolvedTopic topic;
  const uint64_t topicCount = units.topics.length / 16;
  for (uint64_t t = 0; t < std::min(topicCount, kTopicsTried) && pages < kPagesSampled; ++t) {
    if (!tables.ReadOnce(t, topic)) continue;
    std::u16string path = topic.path.substr(0, topic.path.find(u'#'));
    chmUnitInfo page{};
    if (!CHMIntruder::FindPage(file, path, page)) continue;
    const std::string bytes = file.RetrieveBytes(page, 0, kSampleBytes);
    const PageWords words = splitter.Split(DecodePageBytes(bytes, file.GetLcid()));
    size_t taken = 0;
    for (const std::u16string& word : words.body) {
      if (taken == kWordsPerPage || sample.size() == kWordsSampled) break;
      if (IsTellingWord(word) && seen.insert(word).second) {
        sample.push_back(word);
        ++taken;
      }
    }
    if (taken > 0) ++pages;
  }
  return sample;
}

}  // namespace

IndexChoice ChooseIndex(const CHMFile& file, IndexMode mode) {
  TopicTableUnits units;
  const bool tables = ResolveTopicTables(file, units);
  if (mode == IndexMode::kBuiltIn) return {false, "asked for"};
  if (mode == IndexMode::kOwn) return tables ? IndexChoice{true, "asked for"} : IndexChoice{false, "no topic table"};
  chmUnitInfo index{};
  if (!file.ResolveObject(std::string(kFullTextIndexPath), index)) {
    return tables ? IndexChoice{true, "missing"} : IndexChoice{false, "no topic table"};
  }
  if (!tables) return {false, "no topic table"};
  const std::vector<std::u16string> sample = SampleWords(file, units);
  // Pages without words to judge by say nothing against the index.
  if (sample.empty()) return {false, "sound"};
  IndexSearch search(file);
  size_t held = 0;
  for (const std::u16string& word : sample) held += search.HoldsWord(word) ? 1 : 0;
  if (2 * held >= sample.size()) return {false, "sound"};
  // None of them, nor anything at all where a word begins: an index with no words.
  return {true, held == 0 && !search.HoldsAnyWord() ? "empty" : "garbled"};
}

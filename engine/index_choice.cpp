#include "engine/index_choice.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "topics/page_words.h"
#include "fts/search_index.h"
#include "topics/chm_intruder.h"

namespace {

// A few words say enough: a garbled index misses nearly every word beyond ASCII,
// a sound one nearly none. Few pages and few lookups keep the judgement cheap
// beside a search, and the lookups stop once the outcome is plain.
constexpr uint64_t kTopicsTried = 12;
constexpr size_t kPagesSampled = 3;
constexpr size_t kWordsSampled = 6;
constexpr uint64_t kSampleBytes = 16 * 1024;

bool IsBeyondAscii(const std::u16string& word) {
  return std::any_of(word.begin(), word.end(), [](char16_t c) { return c >= 0x80; });
}

// Words a page's text stands on, not its markup or numbers: the longer ones, which
// a compiler indexes whatever its stop words.
bool IsTellingWord(const std::u16string& word) {
  if (std::all_of(word.begin(), word.end(), [](char16_t c) { return c < 0x80 && (c < u'a' || c > u'z'); })) {
    return false;
  }
  return IsBeyondAscii(word) || word.size() >= 5;
}

// Words beyond ASCII come first: they are what a compiler that misread the pages'
// encoding gets wrong, while it indexes their ASCII words rightly.
std::vector<std::u16string> SampleWords(const CHMFile& file, const TopicTableUnits& units) {
  const PageWordSplitter splitter(file.GetLcid());
  std::vector<std::u16string> beyondAscii;
  std::vector<std::u16string> ascii;
  std::unordered_set<std::u16string> seen;
  size_t pages = 0;
  std::u16string title;
  std::u16string path;
  const uint64_t topicCount = TopicCountOf(units);
  for (uint64_t t = 0; t < std::min(topicCount, kTopicsTried) && pages < kPagesSampled; ++t) {
    // A first page in ASCII alone (a table of contents, a title page) says little of
    // the pages after it, so up to kPagesSampled are read unless words beyond ASCII
    // are found sooner.
    if (beyondAscii.size() >= kWordsSampled) break;
    // A topic resolved alone reads a few bytes of each table, not a piece of it.
    if (!ResolveTopic(file, units, t, title, path)) continue;
    chmUnitInfo page{};
    if (!CHMIntruder::FindTopicPage(file, path, page)) continue;
    const PageWords words = splitter.Split(DecodePageBytes(file.RetrieveBytes(page, 0, kSampleBytes), file.GetLcid()));
    bool any = false;
    for (const std::u16string& word : words.body) {
      if (!IsTellingWord(word) || !seen.insert(word).second) continue;
      std::vector<std::u16string>& kind = IsBeyondAscii(word) ? beyondAscii : ascii;
      if (kind.size() < kWordsSampled) kind.push_back(word);
      any = true;
    }
    if (any) ++pages;
  }
  if (beyondAscii.size() >= kWordsSampled / 2) return beyondAscii;
  for (std::u16string& word : ascii) {
    if (beyondAscii.size() == kWordsSampled) break;
    beyondAscii.push_back(std::move(word));
  }
  return beyondAscii;
}

}  // namespace

IndexChoice ChooseIndex(const CHMFile& file, IndexMode mode) {
  if (mode == IndexMode::kBuiltIn) return {false, "asked for"};
  if (mode == IndexMode::kOwn) return {true, "asked for"};
  TopicTableUnits units;
  const bool tables = ResolveTopicTables(file, units);
  chmUnitInfo index{};
  // Without a topic table the built-in index could name no topic either: an own
  // index lists the file's pages.
  if (!file.ResolveObject(std::string(kFullTextIndexPath), index) || !tables) return {true, "missing"};
  const std::vector<std::u16string> sample = SampleWords(file, units);
  IndexSearch search(file);
  // Pages without words beyond ASCII cannot show an encoding misread: an index
  // holding words at all describes them.
  if (std::none_of(sample.begin(), sample.end(), IsBeyondAscii)) {
    return search.HoldsAnyWord() || sample.empty() ? IndexChoice{false, "sound"} : IndexChoice{true, "empty"};
  }
  size_t held = 0;
  size_t missed = 0;
  for (const std::u16string& word : sample) {
    (search.HoldsWord(word) ? held : missed) += 1;
    if (2 * held >= sample.size()) return {false, "sound"};
    if (2 * missed > sample.size()) break;
  }
  // None of them, nor anything at all where a word begins: an index with no words.
  return {true, held == 0 && !search.HoldsAnyWord() ? "empty" : "garbled"};
}

// Many engines at once, as a viewer serving several people runs them: one engine
// per thread, each searching the same help sets, must find exactly what a single
// engine finds alone. The sanitizer run repeats this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr int kThreads = 8;

struct Query {
  const char* text;
  uint32_t flags;
};

struct HelpSet {
  std::filesystem::path chm;
  std::vector<Query> queries;
};

// The sample set (four merged files), and the Japanese and Chinese files of the
// corpus when it is there: their index words are double-byte, decoded through
// iconv on every thread at once.
std::vector<HelpSet> HelpSets() {
  std::vector<HelpSet> sets = {
      {std::filesystem::path(CHMSEARCH_SAMPLES_DIR) / "notes.chm",
       {{"printer", 0}, {"page setup", 0}, {"not", SEARCH_PREFIX_MATCH}, {"printing", SEARCH_STEMMING},
        {"margins", SEARCH_TITLES_ONLY}}},
  };
  // Both files' pages are UTF-8 that their compiler read as the code page, so
  // their index words are such characters as 繧 and 繝 (932) or 涓 and 浠 (936).
  const std::filesystem::path corpus(CHMSEARCH_CORPUS_DIR);
  const HelpSet corpusSets[] = {
      {corpus / "ja-JP_DirectX2DLibrary_Help.chm",
       {{"\xE7\xB9\xA7 \xE7\xB9\x9D", 0},
        {"\xE7\xB9\xA7", 0},
        {"\xE7\xB9\x9D", SEARCH_PREFIX_MATCH},
        {"lib", SEARCH_PREFIX_MATCH}}},
      {corpus / "zh-CN_7-zip.chm",
       {{"7-Zip", 0}, {"\xE6\xB6\x93", 0}, {"\xE6\xB5\xA0", SEARCH_PREFIX_MATCH}, {"archive", SEARCH_PREFIX_MATCH}}},
  };
  for (const HelpSet& set : corpusSets) {
    if (std::filesystem::exists(set.chm)) sets.push_back(set);
  }
  return sets;
}

void AppendResults(std::string& dump, const Query& query, const std::vector<RESULTS_SET>& results) {
  dump += std::string("# ") + query.text + " " + std::to_string(query.flags) + "\n";
  for (const RESULTS_SET& r : results) {
    dump += Utf16ToUtf8(r.chmTitle) + "|" + Utf16ToUtf8(r.topicTitle) + "|" + Utf16ToUtf8(r.url) + "|" +
            std::to_string(r.rank) + "|" + Utf16ToUtf8(r.summary) + "\n";
  }
}

// Every help set and query in turn with one engine: each hit's file, title, URL,
// rank and summary, as text.
std::string SearchAll(const std::vector<HelpSet>& sets) {
  CCHMSearch search;
  std::string dump;
  for (const HelpSet& set : sets) {
    CHM_PATH_INFO path{Utf8ToUtf16(set.chm.string())};
    CHM_INFO info;
    if (!search.SetSearchCHMSet(path, &info)) return "cannot open " + set.chm.string();
    for (const Query& query : set.queries) {
      SEARCH_ATTRIBUTES attributes;
      attributes.queryText = Utf8ToUtf16(query.text);
      attributes.flags = query.flags;
      std::vector<RESULTS_SET> results;
      search.Search(attributes, results);
      AppendResults(dump, query, results);
    }
  }
  return dump;
}

// SearchAll with an engine that keeps file facts, as a viewer's engines do: all
// such engines of the process share what they read of each file's topic tables.
std::string SearchAllKeepingFileFacts(const std::vector<HelpSet>& sets) {
  CHMParser engine;
  engine.KeepFileFacts(true);
  std::string dump;
  for (const HelpSet& set : sets) {
    if (!engine.SetSearchSet(Utf8ToUtf16(set.chm.string()))) return "cannot open " + set.chm.string();
    for (const Query& query : set.queries) {
      std::vector<RESULTS_SET> results;
      engine.Search({Utf8ToUtf16(query.text), query.flags, 0, 0, u"", false}, results);
      AppendResults(dump, query, results);
    }
  }
  return dump;
}

size_t Hits(const std::string& dump) {
  size_t hits = 0;
  for (size_t at = 0; (at = dump.find('\n', at)) != std::string::npos; ++at) hits += dump.compare(at + 1, 1, "#") != 0;
  return hits - 1;
}

TEST(EnginesOnThreads, EveryThreadFindsWhatOneEngineFindsAlone) {
  const std::vector<HelpSet> sets = HelpSets();
  // The threads go first, so that they also meet every first use at once (code
  // page tables, iconv's conversion modules).
  std::vector<std::string> found(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { found[t] = SearchAll(sets); });
  for (std::thread& thread : threads) thread.join();
  const std::string alone = SearchAll(sets);
  ASSERT_GT(Hits(alone), 3 * sets.size()) << alone;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(found[t], alone) << "thread " << t;
}

// Engines that keep file facts, on many threads at once, each searching every set
// twice: they read and add to one store of topic tables at the same time.
TEST(EnginesOnThreads, EnginesSharingKeptTopicTablesFindWhatOneEngineFindsAlone) {
  const std::vector<HelpSet> sets = HelpSets();
  std::vector<std::string> found(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { found[t] = SearchAllKeepingFileFacts(sets) + SearchAllKeepingFileFacts(sets); });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string alone = SearchAll(sets);
  ASSERT_GT(Hits(alone), 3 * sets.size()) << alone;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(found[t], alone + alone) << "thread " << t;
}

// A host may hand a copy of one prototype facade to each thread. The copies share
// the prototype's engine (used by one thread at a time), and making and dropping
// them on many threads at once must keep the engine alive while any copy is left.
TEST(EnginesOnThreads, CopiesOfOneFacadeComeAndGoOnManyThreads) {
  const std::vector<HelpSet> sets = HelpSets();
  auto prototype = std::make_unique<CCHMSearch>();
  CHM_PATH_INFO path{Utf8ToUtf16(sets[0].chm.string())};
  CHM_INFO info;
  ASSERT_TRUE(prototype->SetSearchCHMSet(path, &info));
  std::vector<CCHMSearch> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        CCHMSearch copy(*prototype);
        CCHMSearch assigned;
        assigned = copy;
      }
      kept[t] = *prototype;
    });
  }
  for (std::thread& thread : threads) thread.join();
  prototype.reset();
  // The engine lives on in the kept copies, with the search set chosen first.
  for (CCHMSearch& copy : kept) {
    SEARCH_ATTRIBUTES attributes;
    attributes.queryText = u"printer";
    std::vector<RESULTS_SET> results;
    EXPECT_TRUE(copy.Search(attributes, results));
  }
}

}  // namespace

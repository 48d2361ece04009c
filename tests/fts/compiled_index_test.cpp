// Lookups in full-text indexes compiled by chmcmd from fixture pages whose every
// word is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "api/chmsearch.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::TempDir;

// The pages share word families on purpose: forms of "print" are spread over a, b and d, forms of
// "apple" over b and c, and "stripes" is text in d but a title in e. A changed word here can
// change the expected topics of several cases below.
FixtureChm SmallHelp() {
  FixtureChm chm;
  chm.name = "small";
  chm.topics = {
      {"a.htm", "Printing Guide", "<p>print your report before printing it</p>"},
      {"b.htm", "Printer Setup", "<p>a printer was printed by apples</p>"},
      {"c.htm", "Apple Pie", "<p>apple applesauce apply</p>"},
      {"d.htm", "Zebra", "<p>prints zebra stripes printable</p>"},
      {"e.htm", "Stripes", "<p>nothing here but words</p>"},
  };
  return chm;
}

// 600 topics, each with its own word "zeta<abc>" (three letters from its number)
// and a word shared by all: enough words for a word tree of two levels whose
// "zeta" words span several leaves.
constexpr int kBigTopics = 600;

// Writes the number as three base-26 digits, highest first, so alphabetical order is number order.
// For 599 the digits are 0, 23 and 1, which gives "axb".
std::string Letters(int number) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  return {alphabet[number / 676 % 26], alphabet[number / 26 % 26], alphabet[number % 26]};
}

// Padding to four digits gives every name the same length: 599 becomes "t0599.htm", nine
// characters that fit the buffer with their terminator.
std::string BigTopicFile(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "t%04d.htm", number);
  return name;
}

FixtureChm BigHelp() {
  FixtureChm chm;
  chm.name = "big";
  for (int i = 0; i < kBigTopics; ++i) {
    // The "zeta" word and "common" stand only in the text and "Topic" only in the title, so a
    // lookup can aim at either context.
    chm.topics.push_back({BigTopicFile(i), "Topic " + Letters(i), "<p>zeta" + Letters(i) + " common</p>"});
  }
  return chm;
}

// Compiled once for the whole binary.
class CompiledHelp {
 public:
  // The static local is built on the first call and destroyed at program exit, so the temporary
  // directory and both compiled files outlive every test that uses them.
  static const CompiledHelp& Get() {
    static const CompiledHelp help;
    return help;
  }
  const std::filesystem::path& small() const { return small_; }
  const std::filesystem::path& big() const { return big_; }

 private:
  CompiledHelp() : small_(CompileChm(dir_.path(), SmallHelp())), big_(CompileChm(dir_.path(), BigHelp())) {}
  // Declared first: the files are compiled into it.
  TempDir dir_;
  std::filesystem::path small_;
  std::filesystem::path big_;
};

// Opens the file afresh and searches as keyword record 0 of 1. The result of SearchIndex is
// ignored, so a refused index and a word that is not there both come back as an empty set; only a
// failed open is reported.
CSRTopicInfoArr Lookup(const std::filesystem::path& chm, const std::string& keyword, uint32_t flags) {
  CHMFile file;
  EXPECT_TRUE(file.Open(Utf8ToUtf16(chm.string())));
  CSRTopicInfoArr set;
  file.SearchIndex(Utf8ToUtf16(keyword), set, 0, 1, flags);
  return set;
}

// Joins the paths with spaces in the order of the set, so comparisons with it check the order of
// topics as well as their presence. An empty set gives an empty string.
std::string Paths(const CSRTopicInfoArr& set) {
  std::string paths;
  for (const CSRTopicInfo& topic : set.Topics()) paths += (paths.empty() ? "" : " ") + Utf16ToUtf8(topic.path);
  return paths;
}

struct LookupCase {
  const char* keyword;
  uint32_t flags;
  const char* topics;
};

TEST(CompiledIndex, FindsTheTopicsThatHoldTheWord) {
  // Without flags, titles and text both count: "stripes" finds d by its text and e by its title.
  // Stemming joins print, printing, printed and prints but keeps "printer" apart, so stemmed
  // "print" in titles finds "Printing Guide" and not "Printer Setup", while the prefix "print"
  // finds both.
  const std::vector<LookupCase> cases = {
      {"print", 0, "a.htm"},
      {"printing", 0, "a.htm"},
      {"printer", 0, "b.htm"},
      {"stripes", 0, "d.htm e.htm"},
      {"apple", 0, "c.htm"},
      {"apples", 0, "b.htm"},
      {"missing", 0, ""},
      {"print", SEARCH_PREFIX_MATCH, "a.htm b.htm d.htm"},
      {"apple", SEARCH_PREFIX_MATCH, "b.htm c.htm"},
      {"appl", SEARCH_PREFIX_MATCH, "b.htm c.htm"},
      {"zebra", SEARCH_PREFIX_MATCH, "d.htm"},
      {"stripes", SEARCH_TITLES_ONLY, "e.htm"},
      {"printing", SEARCH_TITLES_ONLY, "a.htm"},
      {"report", SEARCH_TITLES_ONLY, ""},
      {"print", SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY, "a.htm b.htm"},
      {"print", SEARCH_STEMMING, "a.htm b.htm d.htm"},
      {"printing", SEARCH_STEMMING, "a.htm b.htm d.htm"},
      {"printer", SEARCH_STEMMING, "b.htm"},
      {"apples", SEARCH_STEMMING, "b.htm c.htm"},
      {"print", SEARCH_STEMMING | SEARCH_TITLES_ONLY, "a.htm"},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(Paths(Lookup(CompiledHelp::Get().small(), c.keyword, c.flags)), c.topics)
        << c.keyword << " flags " << c.flags;
  }
}

TEST(CompiledIndex, CountsAndPositions) {
  const CSRTopicInfoArr set = Lookup(CompiledHelp::Get().small(), "printing", 0);
  // Fatal on failure, because the next line indexes the first topic and would read past an empty
  // set.
  ASSERT_EQ(set.GetCount(), 1);
  const CSRTopicInfo& topic = set.Topics()[0];
  EXPECT_EQ(topic.title, u"Printing Guide");
  // Once in the title (weight 8), once in the text.
  EXPECT_EQ(topic.occurrences[0].count, 9);
  // Positions are not weighted: two occurrences give two positions although the count is 8 + 1 =
  // 9.
  EXPECT_EQ(topic.occurrences[0].positions.size(), 2u);
}

// Checks the premise of the tests that follow: on a tree of one level they would pass without ever
// descending through an index node. The two bytes at 0x18 hold the depth, low byte first.
TEST(CompiledIndex, TreeOfTwoLevels) {
  CHMFile file;
  ASSERT_TRUE(file.Open(Utf8ToUtf16(CompiledHelp::Get().big().string())));
  chmUnitInfo index{};
  ASSERT_TRUE(file.ResolveObject(std::string("/$FIftiMain"), index));
  const std::string header = file.RetrieveBytes(index, 0x18, 2);
  ASSERT_EQ(header.size(), 2u);
  EXPECT_EQ(header[0], 2);
}

TEST(CompiledIndex, PrefixWhoseWordsSpanLeaves) {
  const CSRTopicInfoArr set = Lookup(CompiledHelp::Get().big(), "zeta", SEARCH_PREFIX_MATCH);
  ASSERT_EQ(set.GetCount(), kBigTopics);
  for (int i = 0; i < kBigTopics; ++i) {
    // The "zeta" words sort in topic number order, so the set has to list the topics in that order
    // with no gap or repeat where one leaf ends and the next begins.
    EXPECT_EQ(Utf16ToUtf8(set.Topics()[static_cast<size_t>(i)].path), BigTopicFile(i));
    EXPECT_EQ(set.Topics()[static_cast<size_t>(i)].occurrences[0].count, 1);
  }
  // Every narrower prefix too, wherever its run of words meets a leaf's end.
  for (int first = 0; first < kBigTopics; first += 26) {
    // Dropping the last letter leaves a prefix shared by up to 26 neighbouring topics. The last
    // step starts at 598 with "zetaax", which only topics 598 and 599 have, hence the minimum with
    // 600 - 598 = 2.
    const std::string prefix = "zeta" + Letters(first).substr(0, 2);
    EXPECT_EQ(Lookup(CompiledHelp::Get().big(), prefix, SEARCH_PREFIX_MATCH).GetCount(),
              std::min(26, kBigTopics - first))
        << prefix;
  }
}

TEST(CompiledIndex, EveryWordOfATwoLevelTree) {
  for (int i = 0; i < kBigTopics; ++i) {
    // Each word belongs to one topic, so a descent into the wrong leaf shows up as a missing or
    // different path.
    EXPECT_EQ(Paths(Lookup(CompiledHelp::Get().big(), "zeta" + Letters(i), 0)), BigTopicFile(i)) << i;
  }
  // Here one word carries a location list of 600 topics, where the "zeta" words have lists of one.
  EXPECT_EQ(Lookup(CompiledHelp::Get().big(), "common", 0).GetCount(), kBigTopics);
  EXPECT_EQ(Lookup(CompiledHelp::Get().big(), "topic", SEARCH_TITLES_ONLY).GetCount(), kBigTopics);
}

// Random damage to a real index: every lookup must end cleanly (the suite runs
// under the sanitizers in CI); what it finds does not matter.
TEST(CompiledIndex, RandomlyDamagedIndexesEndCleanly) {
  CHMFile original;
  ASSERT_TRUE(original.Open(Utf8ToUtf16(CompiledHelp::Get().small().string())));
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"/$FIftiMain", "/#TOPICS", "/#STRINGS", "/#URLTBL", "/#URLSTR"}) {
    chmUnitInfo unit{};
    ASSERT_TRUE(original.ResolveObject(std::string(name), unit)) << name;
    // The contents are taken out of the compiled file so that each round can pack them into a new
    // container, damaging the index alone.
    files.emplace_back(name, original.RetrieveBytes(unit, 0, unit.length));
  }
  TempDir dir;
  // The fixed seed makes every run try the same damage, so a failing round can be repeated.
  std::mt19937 random(20240611);
  const std::string index = files[0].second;
  for (int round = 0; round < 150; ++round) {
    // Each round starts from the intact index; damage does not pile up over the rounds.
    std::string damaged = index;
    // Gives 1 to 8 writes. They may hit the same byte twice or store the value already there, so
    // fewer bytes may really change.
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    }
    testing_support::ChmWriter writer;
    writer.AddFile(files[0].first, damaged);
    for (size_t f = 1; f < files.size(); ++f) writer.AddFile(files[f].first, files[f].second);
    const std::filesystem::path path = dir.path() / "damaged.chm";
    writer.WriteTo(path);
    for (const char* keyword : {"print", "apple", "stripes", "zebra", "a"}) {
      // Lookup still expects the file to open, which holds because the container around the
      // damaged index is well formed. Its CHMFile is gone when it returns, before the next round
      // writes to the same path.
      for (const uint32_t flags : {0u, 1u, 2u, 4u, 3u, 6u}) Lookup(path, keyword, flags);
    }
  }
}

}  // namespace

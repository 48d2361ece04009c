// The index of our own: lookups that find the topics the built-in index of a
// chmcmd-compiled file finds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/chmsearch.h"
#include "chm/topic_tables.h"
#include "chmfile.h"
#include "engine/own_index_build.h"
#include "fts/location_decoder.h"
#include "fts/own_index.h"
#include "fts/search_index.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// The pages share word families, so near misses count: "applesauce" begins with "apple" but
// "apply" does not, and "stripes" is a title word in e.htm but only a body word in d.htm, which
// tells a titles-only lookup from a full one.
testing_support::FixtureChm Pages() {
  testing_support::FixtureChm chm;
  chm.name = "own";
  chm.topics = {
      {"a.htm", "Printing Guide", "<p>print your report before printing it</p>"},
      {"b.htm", "Printer Setup", "<p>a printer was printed by apples</p>"},
      {"c.htm", "Apple Pie", "<p>apple applesauce apply</p>"},
      {"d.htm", "Zebra", "<p>prints zebra stripes printable</p>"},
      {"e.htm", "Stripes", "<p>nothing here but words and a printer</p>"},
  };
  return chm;
}

// Reduces hits to their distinct paths, so the order of the hits and repeated topics don't affect
// the comparison.
std::set<std::string> Paths(const CSRTopicInfoArr& topics) {
  std::set<std::string> paths;
  for (const CSRTopicInfo& topic : topics.Topics()) paths.insert(Utf16ToUtf8(topic.path));
  return paths;
}

TEST(OwnIndex, FindsWhatTheBuiltInIndexFinds) {
  testing_support::TempDir dir;
  const auto path = testing_support::CompileChm(dir.path(), Pages());
  CHMFile file;
  ASSERT_TRUE(file.Open(Utf8ToUtf16(path.string())));
  // Built from the same open file that the built-in lookup reads, so both sides cover the same
  // topics.
  const std::optional<OwnIndex> own = BuildOwnIndex(file);
  ASSERT_TRUE(own.has_value());
  // Resolved once before the loops; the tables made for each lookup reuse it.
  TopicTableUnits units;
  ASSERT_TRUE(ResolveTopicTables(file, units));
  const char* const words[] = {"print",  "printer", "printing", "apple", "apples", "zebra", "stripes",
                               "guide",  "setup",   "pie",      "words", "report", "printable"};
  const uint32_t flagSets[] = {0, SEARCH_PREFIX_MATCH, SEARCH_TITLES_ONLY, SEARCH_STEMMING,
                               SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY};
  for (const char* word : words) {
    for (const uint32_t flags : flagSets) {
      // Fresh result arrays each round keep hits of an earlier word or flag set out of this
      // comparison.
      CSRTopicInfoArr builtIn;
      IndexSearch(file).SearchIndex(Utf8ToUtf16(word), builtIn, 0, 1, flags);
      CSRTopicInfoArr ours;
      TopicTables tables(file, units);
      own->Search(Utf8ToUtf16(word), flags, &tables, ours, {0, 1});
      // EXPECT rather than ASSERT: a mismatch names its word and flags, and the remaining
      // combinations still run.
      EXPECT_EQ(Paths(ours), Paths(builtIn)) << word << " flags " << flags;
    }
  }
}

}  // namespace

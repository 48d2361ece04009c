// The C interface hands out exactly the hits the C++ class finds: the same ranks,
// titles, URLs and summaries in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "c_api_objects.h"
#include "chmsearch_c.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using c_api_test::Handle;
using c_api_test::Hit;
using c_api_test::HitsOf;
using c_api_test::NewHandle;
using c_api_test::SamplePath;
using c_api_test::SearchC;
using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::TempDir;

// The same text and flags go to both interfaces unchanged, so the comparison relies on the C flag
// constants having the same bit values as the flags of the class.
struct Query {
  std::string text;
  uint32_t flags;
  size_t expectedHits;  // guards against comparing two empty lists
};

// Sets up a fresh CCHMSearch for each query, so nothing an earlier query left behind can influence
// this list, while the C handle it is compared with serves a whole list of queries.
std::vector<Hit> SearchCpp(const std::string& chmPath, const Query& query) {
  CCHMSearch search;
  CHM_PATH_INFO path{platform::Utf8ToUtf16(chmPath)};
  CHM_INFO info;
  // EXPECT and not ASSERT, because a fatal assertion can only return from a void function and this
  // one returns the hits. After a failure the search still runs, and the comparison in the caller
  // reports as well.
  EXPECT_TRUE(search.SetSearchCHMSet(path, &info));
  std::vector<RESULTS_SET> results;
  search.Search({platform::Utf8ToUtf16(query.text), query.flags, 0, 0, u"", false}, results);
  return HitsOf(results);
}

// A failed ASSERT here leaves only this helper, not the test that called it, so a caller must not
// count on the help set having been opened afterwards.
void ExpectSameHits(const std::string& chmPath, const std::vector<Query>& queries) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), chmPath.c_str()), CHMSEARCH_OK);
  for (const Query& query : queries) {
    // Starts as an error value, so a search that never set the status would fail the check at the
    // end of the loop.
    chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
    const std::vector<Hit> hits = SearchC(handle.get(), query.text, query.flags, status);
    EXPECT_EQ(hits, SearchCpp(chmPath, query)) << query.text << " flags " << query.flags;
    EXPECT_EQ(hits.size(), query.expectedHits) << query.text << " flags " << query.flags;
    // The status has to agree with the list: "zebra" with no hits must give
    // CHMSEARCH_NOTHING_FOUND, and "print" with three hits CHMSEARCH_OK.
    EXPECT_EQ(status, hits.empty() ? CHMSEARCH_NOTHING_FOUND : CHMSEARCH_OK) << query.text;
  }
}

TEST(CInterfaceResults, SampleHelpSetHitsMatchTheClass) {
  ExpectSameHits(SamplePath("notes.chm"), {
                                              {"print", 0, 3},
                                              {"\"page setup\" margins", 0, 1},
                                              {"pri", CHMSEARCH_PREFIX_MATCH, 5},
                                              {"printing", CHMSEARCH_STEMMING, 5},
                                              {"note", CHMSEARCH_TITLES_ONLY, 1},
                                              {"the note", CHMSEARCH_STOP_WORDS, 6},
                                              {"zebra", 0, 0},
                                          });
}

TEST(CInterfaceResults, UnknownFlagBitsAreIgnored) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
  const std::vector<Hit> plain = SearchC(handle.get(), "pri", CHMSEARCH_PREFIX_MATCH, status);
  // The extra mask sets the upper 24 bits and leaves the low eight as they were, so the prefix
  // flag still applies and the hits must equal the plain ones.
  EXPECT_EQ(SearchC(handle.get(), "pri", CHMSEARCH_PREFIX_MATCH | 0xFFFFFF00u, status), plain);
  // Two empty lists would be equal too, so the comparison above proves something only if there
  // were hits.
  EXPECT_FALSE(plain.empty());
}

TEST(CInterfaceResults, NonAsciiTitlesAndSummariesComeOutAsUtf8) {
  TempDir dir;
  FixtureChm chm;
  chm.name = "cuisine";
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the "a" of "aise" would become part of \xA7. The "e" after \xA9 in the topics needs the
  // same break.
  chm.title = "Cuisine fran\xC3\xA7" "aise";
  chm.language = "0x40C";
  chm.topics = {
      {"creme.htm", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "<p>La cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e est un dessert.</p>"},
      {"tarte.htm", "Tarte", "<p>Un dessert aux pommes, \xE2\x82\xAC 4.</p>"},
  };
  const std::string path = CompileChm(dir.path(), chm).string();
  ExpectSameHits(path, {{"dessert", 0, 2}, {"tarte", CHMSEARCH_TITLES_ONLY, 1}});
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), path.c_str()), CHMSEARCH_OK);
  chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
  const std::vector<Hit> hits = SearchC(handle.get(), "dessert", 0, status);
  // Fatal, because the lines below index the first two hits.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].chmTitle, "Cuisine fran\xC3\xA7" "aise");
  std::vector<std::string> titles = {hits[0].topicTitle, hits[1].topicTitle};
  // The ranking of the two pages is not what is tested here, so the titles are sorted before they
  // are compared.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "Tarte"}));
}

}  // namespace

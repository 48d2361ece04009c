// Which index a file is searched through: a sound built-in index is kept, one that
// is missing, empty or garbled gives way to our own, and words of the file's pages
// are then found on the pages that hold them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chmfile.h"
#include "engine/chm_parser.h"
#include "engine/index_choice.h"
#include "topics/page_words.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/rebuilt_chm.h"
#include "support/temp_dir.h"
#include "topics/chm_intruder.h"

namespace {

namespace fs = std::filesystem;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Opens the file anew on each call and closes it on return, so callers look only at the own and
// note values handed back. A file that does not open is recorded with EXPECT_TRUE, which lets the
// helper go on, because ASSERT_TRUE cannot be used in a function that returns a value.
IndexChoice ChoiceFor(const fs::path& path, IndexMode mode = IndexMode::kAuto) {
  CHMFile file;
  EXPECT_TRUE(file.Open(Utf8ToUtf16(path.string()))) << path;
  return ChooseIndex(file, mode);
}

// Uses a fresh engine per call, so no mode or search set carries over between queries. The paths
// keep the order of the results. An empty list means either that the file was refused or that
// nothing matched, so a test that expects hits has to check for them itself.
std::vector<std::string> HitPaths(const fs::path& chm, const std::u16string& query, IndexMode mode) {
  CHMParser engine;
  engine.SetIndexMode(mode);
  std::vector<std::string> paths;
  if (!engine.SetSearchSet(Utf8ToUtf16(chm.string()))) return paths;
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = query;
  std::vector<RESULTS_SET> results;
  engine.Search(attributes, results);
  for (const RESULTS_SET& result : results) {
    std::u16string chmPath;
    std::u16string topicPath;
    // The topic path comes without its leading "/".
    if (CHMParser::SplitResultUrl(result.url, chmPath, topicPath)) paths.push_back("/" + Utf16ToUtf8(topicPath));
  }
  return paths;
}

// The wording decides what the queries below can show: "paraffin" is on two pages and "night" on
// two, which tests order, while "kettle" and "north needle" each belong to one page. Changing a
// sentence here changes those expectations.
testing_support::FixtureChm Pages() {
  testing_support::FixtureChm chm;
  chm.name = "choice";
  chm.topics = {
      {"lantern.htm", "Lantern", "<p>The lantern burns paraffin through the night.</p>"},
      {"kettle.htm", "Kettle", "<p>A kettle boils water over the paraffin flame.</p>"},
      {"compass.htm", "Compass", "<p>The compass needle points north at night.</p>"},
  };
  return chm;
}

TEST(IndexChoice, ASoundIndexIsKeptAMissingOneGivesWayToOurOwn) {
  testing_support::TempDir dir;
  const fs::path compiled = testing_support::CompileChm(dir.path(), Pages());
  EXPECT_FALSE(ChoiceFor(compiled).own);
  EXPECT_EQ(ChoiceFor(compiled).note, "sound");
  // Asking for our own index overrules even a sound built-in one.
  EXPECT_TRUE(ChoiceFor(compiled, IndexMode::kOwn).own);

  testing_support::ChmWriter writer = testing_support::RebuildWithWriter(compiled);
  // Only the index is taken out. The pages stay as they were, so the hits of both files can be
  // compared directly.
  writer.RemoveFile("/$FIftiMain");
  const fs::path withoutIndex = dir.path() / "without.chm";
  writer.WriteTo(withoutIndex);
  EXPECT_TRUE(ChoiceFor(withoutIndex).own);
  EXPECT_EQ(ChoiceFor(withoutIndex).note, "missing");
  // Asking for the built-in index is obeyed even where there is none, and the search then finds
  // nothing, as the last check of the loop shows.
  EXPECT_FALSE(ChoiceFor(withoutIndex, IndexMode::kBuiltIn).own);

  // The same hits, in the same order, through either index.
  for (const char* query : {"paraffin", "night", "kettle", "north needle"}) {
    // Without the check for hits, the two comparisons that follow would also pass on empty lists.
    const auto builtIn = HitPaths(compiled, Utf8ToUtf16(query), IndexMode::kBuiltIn);
    EXPECT_FALSE(builtIn.empty()) << query;
    EXPECT_EQ(HitPaths(compiled, Utf8ToUtf16(query), IndexMode::kOwn), builtIn) << query;
    EXPECT_EQ(HitPaths(withoutIndex, Utf8ToUtf16(query), IndexMode::kAuto), builtIn) << query;
    EXPECT_TRUE(HitPaths(withoutIndex, Utf8ToUtf16(query), IndexMode::kBuiltIn).empty()) << query;
  }
}

struct CorpusFile {
  const char* name;
  bool own;
  const char* note;
};

class CorpusIndexChoice : public testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusIndexChoice, IsJudgedAsItsPagesShow) {
  const fs::path path = fs::path(CHMSEARCH_CORPUS_DIR) / GetParam().name;
  // Without the corpus file the case is skipped, not failed, so a green run says nothing about
  // files that were absent.
  if (!fs::exists(path)) GTEST_SKIP() << "corpus file absent: " << path;
  const IndexChoice choice = ChoiceFor(path);
  EXPECT_EQ(choice.own, GetParam().own);
  EXPECT_EQ(choice.note, GetParam().note);
}

// The first three files go to our own index and the other seven keep theirs. The note "missing"
// has no row here, as the test above makes such a file itself.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, CorpusIndexChoice,
    testing::Values(CorpusFile{"htmlhelp_sdk/htmlref.chm", true, "empty"},
                    CorpusFile{"zh-CN_7-zip.chm", true, "garbled"},
                    CorpusFile{"ja-JP_DirectX2DLibrary_Help.chm", true, "garbled"},
                    CorpusFile{"de-DE_ConnectMyPrinter_Hilfe.chm", false, "sound"},
                    CorpusFile{"nb-NO_pychm_example.chm", false, "sound"},
                    CorpusFile{"ru-RU_FilmCollection_help.chm", false, "sound"},
                    CorpusFile{"htmlhelp_sdk/htmlhelp.chm", false, "sound"},
                    CorpusFile{"htmlhelp_sdk/hhaxref.chm", false, "sound"},
                    CorpusFile{"htmlhelp_sdk/api.chm", false, "sound"},
                    CorpusFile{"htmlhelp_sdk/Viewhlp.chm", false, "sound"}));

// Words taken from a page of each file that its own index stands in for are found
// on that page. Two neighbouring words make each query: one common word alone ranks
// too low in a file of many pages to be a hit anywhere.
class CorpusOwnIndexSearch : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CorpusOwnIndexSearch, FindsAPagesWordsOnThatPage) {
  const fs::path path = fs::path(CHMSEARCH_CORPUS_DIR) / GetParam().first;
  if (!fs::exists(path)) GTEST_SKIP() << "corpus file absent: " << path;
  const std::string page = GetParam().second;
  CHMFile file;
  ASSERT_TRUE(file.Open(Utf8ToUtf16(path.string())));
  chmUnitInfo unit{};
  ASSERT_TRUE(CHMIntruder::FindPage(file, Utf8ToUtf16(page), unit));
  // The words are taken from the page's bytes, not from an index, so the expectation does not
  // depend on the lookup under test.
  const PageWords words =
      PageWordSplitter(file.GetLcid()).Split(DecodePageBytes(file.RetrieveBytes(unit, 0, unit.length), file.GetLcid()));
  // Also guards the loop below: with fewer than five words its step, size / 5, would be 0 and it
  // would never end.
  ASSERT_GE(words.body.size(), 10u);
  // Spreads the queries over the whole page. With 23 words the step is 4 and the pairs start at 0,
  // 4, 8, 12, 16 and 20. The bound i + 1 keeps the second word of a pair in range.
  for (size_t i = 0; i + 1 < words.body.size(); i += words.body.size() / 5) {
    const std::u16string query = words.body[i] + u" " + words.body[i + 1];
    const auto hits = HitPaths(path, query, IndexMode::kAuto);
    // The page must be among the hits, at whatever place. Its name needs the leading "/" that
    // HitPaths puts back.
    EXPECT_NE(std::find(hits.begin(), hits.end(), page), hits.end()) << Utf16ToUtf8(query) << " on " << page;
  }
}

// These are the three files that the table above expects to go to our own index, so kAuto searches
// them through it. A file that kept its built-in index would not test what this suite is for.
INSTANTIATE_TEST_SUITE_P(RealFiles, CorpusOwnIndexSearch,
                         testing::Values(std::make_pair("htmlhelp_sdk/htmlref.chm", "/html0shc.htm"),
                                         std::make_pair("zh-CN_7-zip.chm", "/cmdline/switches/method.htm"),
                                         std::make_pair("ja-JP_DirectX2DLibrary_Help.chm", "/_graphics_8h.html")));

}  // namespace

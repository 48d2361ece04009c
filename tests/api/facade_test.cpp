// The exported class as a host uses it.
#include <gtest/gtest.h>

#include "chmsearch.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::SimpleChm;
using testing_support::TempDir;

std::u16string W(const std::filesystem::path& path) { return platform::Utf8ToUtf16(path.string()); }

// Holds values that no help set in these tests has, so a test can tell whether SetSearchCHMSet
// wrote to the struct.
CHM_INFO Sentinel() {
  CHM_INFO info;
  info.title = u"untouched";
  info.lcid = 77;
  return info;
}

// No help set is named, so neither call has anything to search. The two queries are equal and only
// the vector differs: empty gives false, while one result already in it gives true. The return
// value therefore tells whether the vector holds results, not whether this call found them, and
// the existing entry must stay.
TEST(Facade, FreshSearchLeavesTheVectorAlone) {
  CCHMSearch search;
  std::vector<RESULTS_SET> results;
  EXPECT_FALSE(search.Search({u"print", 0, 0, 0, u"", false}, results));
  EXPECT_TRUE(results.empty());
  results.push_back({u"c", u"t", u"mk:@MSITStore:/x.chm::/a.htm", u"s", 1.5, 0});
  EXPECT_TRUE(search.Search({u"print", 0, 0, 0, u"", false}, results));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].summary, u"s");
}

TEST(Facade, SetSearchChmSetDescribesTheRoot) {
  TempDir dir;
  FixtureChm chm = SimpleChm("guide");
  chm.title = "Guide";
  chm.topics = {{"start.htm", "Start", "<p>start here</p>"}};
  const auto path = CompileChm(dir.path(), chm);
  CCHMSearch search;
  CHM_PATH_INFO pathInfo{W(path)};
  CHM_INFO info = Sentinel();
  ASSERT_TRUE(search.SetSearchCHMSet(pathInfo, &info));
  EXPECT_EQ(info.chmPath, W(path));
  EXPECT_EQ(info.folder, W(dir.path()));
  EXPECT_EQ(info.title, u"Guide");
  // The URL is made of the file's full path and the only topic, start.htm, so renaming either
  // changes it.
  EXPECT_EQ(info.defaultTopicUrl, u"mk:@MSITStore:" + W(path) + u"::/start.htm");
  EXPECT_EQ(info.lcid, 1033u);
  // 0x1E is 0x02 + 0x04 + 0x08 + 0x10, four flags at once; 1033 above is 0x409, US English.
  EXPECT_EQ(info.supportedFlags, 0x1Eu);
}

// The whole language identifier counts, not just its primary part: 0x409 and 0x809 are both
// English (low bits 0x09), yet only 0x409 gets 0x1E and the other is left with 0x02.
TEST(Facade, SupportedFlagsFollowTheLanguage) {
  TempDir dir;
  for (const auto& [language, flags] :
       std::vector<std::pair<std::string, uint32_t>>{{"0x409", 0x1E}, {"0x809", 0x02}, {"0x407", 0x02}, {"0x40C", 0x02}}) {
    FixtureChm chm = SimpleChm("lang" + language);
    chm.language = language;
    CCHMSearch search;
    CHM_PATH_INFO pathInfo{W(CompileChm(dir.path(), chm))};
    CHM_INFO info;
    ASSERT_TRUE(search.SetSearchCHMSet(pathInfo, &info));
    EXPECT_EQ(info.supportedFlags, flags) << language;
  }
}

TEST(Facade, RejectedFileLeavesInfoUntouched) {
  TempDir dir;
  dir.Write("bad.chm", "ITSF but not really");
  CCHMSearch search;
  // The first file begins with a CHM file's ITSF signature, so looking at those four bytes alone
  // would accept it. The other two names were never written to the directory.
  for (const std::string name : {"bad.chm", "missing.chm", "guide"}) {
    CHM_PATH_INFO pathInfo{W(dir.path() / name)};
    CHM_INFO info = Sentinel();
    EXPECT_FALSE(search.SetSearchCHMSet(pathInfo, &info)) << name;
    EXPECT_EQ(info.title, u"untouched");
    EXPECT_EQ(info.lcid, 77u);
  }
}

TEST(Facade, GetChmTitle) {
  TempDir dir;
  FixtureChm chm = SimpleChm("t");
  chm.title = "Title of T";
  const auto path = CompileChm(dir.path(), chm);
  dir.Write("guide.txt", "");
  CCHMSearch search;
  CHMTitleInformation info{u"before", W(path)};
  search.GetCHMTitle(info);
  EXPECT_EQ(info.title, u"Title of T");
  // One name exists but is an empty file that is no CHM, the other does not exist. The call's only
  // visible outcome is the title, which must keep its old value.
  for (const char* name : {"guide.txt", "missing.chm"}) {
    CHMTitleInformation untouched{u"before", W(dir.path() / name)};
    search.GetCHMTitle(untouched);
    EXPECT_EQ(untouched.title, u"before") << name;
  }
}

TEST(Facade, AssignmentAndCopiesShareOneEngine) {
  TempDir dir;
  const auto path = CompileChm(dir.path(), SimpleChm("p"));
  CCHMSearch a;
  {
    CCHMSearch b;
    CHM_PATH_INFO pathInfo{W(path)};
    CHM_INFO info;
    ASSERT_TRUE(b.SetSearchCHMSet(pathInfo, &info));
    a = b;
    // Self-assignment must not drop the engine that a has just taken over from b.
    a = a;
    CCHMSearch c(a);
    // Here c already shares b's engine through a, so this assigns an engine over itself between
    // two different objects.
    c = b;
  }
  // The shared engine outlives the facades that made it.
  CHMTitleInformation title{u"", W(path)};
  a.GetCHMTitle(title);
  EXPECT_EQ(title.title, u"Help p");
}

}  // namespace

// Building search sets from help sets compiled with chmcmd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::SimpleChm;
using testing_support::TempDir;

std::u16string W(const std::filesystem::path& path) { return platform::Utf8ToUtf16(path.string()); }

// The search set as file names relative to the fixture folder, e.g. "p q r".
std::string SetNames(const CHMParser& engine, const TempDir& dir) {
  // The relative path is worked out from the text alone, so an element whose file does not exist,
  // such as "gone.chm", gets a name as well.
  std::string names;
  for (const auto& element : engine.GetSearchSet()) {
    if (!names.empty()) names += " ";
    names += std::filesystem::path(platform::Utf16ToUtf8(element.chmPath))
                 .lexically_relative(dir.path())
                 .string();
  }
  return names;
}

// The first entry of `files` is the root given to the engine. The label becomes part of the test's
// name, so it may hold only letters, digits and underscores and has to be unique.
struct MergeCase {
  const char* label;
  // Each CHM: name and its merge values.
  std::vector<std::pair<std::string, std::vector<std::string>>> files;
  std::string expectedSet;
};

class SearchSetTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SearchSetTest, DiscoversMergedFilesDepthFirstEachOnce) {
  const MergeCase& c = GetParam();
  TempDir dir;
  // All files go into one folder, where the engine finds the merged ones by the names in the merge
  // values.
  for (const auto& [name, merges] : c.files) CompileChm(dir.path(), SimpleChm(name, merges));
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / (c.files.front().first + ".chm"))));
  EXPECT_EQ(SetNames(engine, dir), c.expectedSet);
  // The root comes first and has no contents path; a path is recorded for files reached through a
  // merge value.
  EXPECT_TRUE(engine.GetSearchSet().front().contentsPath.empty());
}

// In depth_first_order, a.chm merges b and d, and b merges c, so c comes before d. In
// shared_child, r is named by both p and q but listed once, where q leads to it. In cycle, q names
// p, which is already in the set, and the walk ends there.
INSTANTIATE_TEST_SUITE_P(
    HelpSets, SearchSetTest,
    ::testing::Values(
        MergeCase{"single", {{"p", {}}}, "p.chm"},
        MergeCase{"cycle", {{"p", {"q.chm::/q.hhc"}}, {"q", {"p.chm::/p.hhc"}}}, "p.chm q.chm"},
        MergeCase{"shared_child",
                  {{"p", {"q.chm::/q.hhc", "r.chm::/r.hhc"}}, {"q", {"r.chm::/r.hhc"}}, {"r", {}}},
                  "p.chm q.chm r.chm"},
        MergeCase{"missing_then_present",
                  {{"p", {"gone.chm::/gone.hhc", "q.chm::/q.hhc"}}, {"q", {}}},
                  "p.chm q.chm"},
        MergeCase{"other_letter_case", {{"p", {"Sub_Q.CHM::/Q.HHC"}}, {"sub_q", {}}}, "p.chm sub_q.chm"},
        MergeCase{"depth_first_order",
                  {{"a", {"b.chm::/b.hhc", "d.chm::/d.hhc"}}, {"b", {"c.chm::/c.hhc"}}, {"c", {}}, {"d", {}}},
                  "a.chm b.chm c.chm d.chm"},
        MergeCase{"not_a_chm_name", {{"p", {"notes.txt::/x.hhc", "q.chm::/q.hhc"}}, {"q", {}}}, "p.chm q.chm"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(SearchSet, ContentsPathOfMergedFileIsKept) {
  TempDir dir;
  CompileChm(dir.path(), SimpleChm("p", {"Q.chm::\\Q.HHC"}));
  CompileChm(dir.path(), SimpleChm("q"));
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "p.chm")));
  ASSERT_EQ(engine.GetSearchSet().size(), 2u);
  // The path is kept in a normal form: "\Q.HHC" from the merge value becomes "/q.hhc", with a
  // forward slash and in lower case.
  EXPECT_EQ(engine.GetSearchSet()[1].contentsPath, u"/q.hhc");
}

TEST(SearchSet, MergedFilesMatchingOtherLetterCaseOnDisk) {
  TempDir dir;
  auto q = SimpleChm("q");
  q.outputName = "Q_Part.Chm";  // as copied from a Windows machine
  CompileChm(dir.path(), SimpleChm("p", {"q_part.chm::/q.hhc"}));
  CompileChm(dir.path(), q);
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "p.chm")));
  // The set holds the name as it is on disk, not as the merge value spells it, since only the
  // former opens where file names are case-sensitive.
  EXPECT_EQ(SetNames(engine, dir), "p.chm Q_Part.Chm");
}

TEST(SearchSet, NotesExplainSkippedEntries) {
  TempDir dir;
  CompileChm(dir.path(), SimpleChm("p", {"gone.chm::/g.hhc", "q.chm::/q.hhc"}));
  CompileChm(dir.path(), SimpleChm("q", {"p.chm::/p.hhc"}));
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "p.chm")));
  // Notes come in the order of the walk: p's first entry names a file that does not exist, then q,
  // reached through the second, points back to p. Neither makes SetSearchSet fail.
  ASSERT_EQ(engine.GetMergeNotes().size(), 2u);
  EXPECT_EQ(engine.GetMergeNotes()[0].kind, CHMParser::MergeNote::Kind::kMissingFile);
  EXPECT_EQ(engine.GetMergeNotes()[1].kind, CHMParser::MergeNote::Kind::kCycle);
}

// A hand-made CHM whose system record names `contents` as its table of contents
// and whose "/toc.hhc" merges `merges`.
void WriteTocChm(const std::filesystem::path& path, const std::string& contents,
                 const std::vector<std::string>& merges) {
  // Four bytes come first, then one entry: a two-byte code 0, a two-byte length, and the name with
  // its closing zero. The length counts that zero, so "toc.hhc", 7 characters long, is stored with
  // length 8.
  std::string system;
  testing_support::AppendU32(system, 3);
  testing_support::AppendU16(system, 0);
  testing_support::AppendU16(system, static_cast<uint16_t>(contents.size() + 1));
  system += contents;
  system += '\0';
  std::string toc = "<ul>";
  for (const std::string& merge : merges) {
    // The merge value goes into the markup unescaped, so it must not contain a double quote.
    toc += "<li><object type=\"text/sitemap\"><param name=\"Merge\" value=\"" + merge + "\"></object>";
  }
  testing_support::ChmWriter writer;
  writer.AddFile("/#SYSTEM", system);
  writer.AddFile("/toc.hhc", toc + "</ul>");
  writer.WriteTo(path);
}

// Each file merges just the next one, so a walk that called itself for each merged file would be
// 3,000 calls deep at the end.
TEST(SearchSet, LongMergeChainDoesNotExhaustTheStack) {
  TempDir dir;
  constexpr int kLength = 3000;
  for (int i = 0; i < kLength; ++i) {
    const std::string next = "c" + std::to_string(i + 1) + ".chm::/toc.hhc";
    // The last file, c2999.chm, merges nothing; otherwise it would name c3000.chm, which is never
    // written. The set therefore has exactly kLength elements.
    WriteTocChm(dir.path() / ("c" + std::to_string(i) + ".chm"), "toc.hhc",
                i + 1 < kLength ? std::vector<std::string>{next} : std::vector<std::string>{});
  }
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "c0.chm")));
  ASSERT_EQ(engine.GetSearchSet().size(), static_cast<size_t>(kLength));
  EXPECT_EQ(engine.GetSearchSet()[1].chmPath, W(dir.path() / "c1.chm"));
  EXPECT_EQ(engine.GetSearchSet().back().chmPath, W(dir.path() / "c2999.chm"));
}

// The engine is given part1.chm in each case, but the set starts at the file its system record
// names as holding the contents.
TEST(SearchSet, RootIsTheFileHoldingTheContents) {
  TempDir dir;
  CompileChm(dir.path(), SimpleChm("master", {"q.chm::/q.hhc"}));
  CompileChm(dir.path(), SimpleChm("q"));
  auto sub = SimpleChm("sub");
  sub.outputName = "sub master.chm";
  CompileChm(dir.path(), sub);
  struct Case {
    const char* contents;
    std::string expectedSet;
  };
  // The second case finds master.chm despite the letter case. In the third, "/Sub/Master.CHM"
  // leads to "sub master.chm", the slash between the parts matching the space in the file name.
  // The last names no help file, so part1.chm stays the root.
  const Case cases[] = {
      {"master.chm::/toc.hhc", "master.chm q.chm"},
      {"Master.CHM::/toc.hhc", "master.chm q.chm"},
      {"/Sub/Master.CHM::/toc.hhc", "sub master.chm"},
      {"toc.hhc", "part1.chm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    WriteTocChm(dir.path() / "part1.chm", c.contents, {});
    CHMParser engine;
    ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "part1.chm")));
    EXPECT_EQ(SetNames(engine, dir), c.expectedSet);
  }
}

TEST(SearchSet, MissingRootStillGivesASetOfOne) {
  TempDir dir;
  const auto other = CompileChm(dir.path(), SimpleChm("other"));
  WriteTocChm(dir.path() / "part1.chm", "gone.chm::/toc.hhc", {});
  CHMParser engine;
  // Gives the engine the title and path of a readable file first, so that the comparison at the
  // end has something to compare.
  ASSERT_TRUE(engine.SetSearchSet(W(other)));
  const CHM_INFO before = engine.GetChmInfo();
  // A root that cannot be found is no failure: the set holds the one missing file, and the file
  // information stays that of the set before.
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "part1.chm")));
  EXPECT_EQ(SetNames(engine, dir), "gone.chm");
  const CHM_INFO after = engine.GetChmInfo();
  EXPECT_EQ(after.chmPath, before.chmPath);
  EXPECT_EQ(after.title, before.title);
}

TEST(SearchSet, SecondSetReplacesTheFirst) {
  TempDir dir;
  CompileChm(dir.path(), SimpleChm("p", {"q.chm::/q.hhc"}));
  CompileChm(dir.path(), SimpleChm("q"));
  CompileChm(dir.path(), SimpleChm("r"));
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "p.chm")));
  // Going on from the first set instead of starting anew would leave p.chm and q.chm in the
  // result.
  ASSERT_TRUE(engine.SetSearchSet(W(dir.path() / "r.chm")));
  EXPECT_EQ(SetNames(engine, dir), "r.chm");
}

TEST(SearchSet, RejectedPathsKeepThePreviousSet) {
  TempDir dir;
  const auto p = CompileChm(dir.path(), SimpleChm("p"));
  dir.Write("text.chm", "this is not a help file");
  dir.Write("empty.chm", "");
  dir.Write("p.chm.bak", "");
  std::filesystem::create_directories(dir.path() / "folder.chm");
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(p)));
  const CHM_INFO before = engine.GetChmInfo();
  // The names stand for a missing file, two with the right extension but unusable content, a wrong
  // extension, a folder named like a help file, and "p", which shows that ".chm" is not added even
  // though p.chm exists.
  for (const char* name : {"missing.chm", "text.chm", "empty.chm", "p.chm.bak", "folder.chm", "p"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(engine.SetSearchSet(W(dir.path() / name)));
    EXPECT_EQ(SetNames(engine, dir), "p.chm");
    EXPECT_EQ(engine.GetChmInfo().chmPath, before.chmPath);
  }
}

// What discovery found of each file, so that a tool can tell which files a search
// can use without opening every one again: "name:opened,index" for each file.
TEST(SearchSet, RecordsWhetherEachFileOpenedAndHasAnIndex) {
  TempDir dir;
  auto bare = SimpleChm("bare");
  bare.extraOptions += "Full-text search=No\n";
  CompileChm(dir.path(), bare);
  CompileChm(dir.path(), SimpleChm("p", {"bare.chm::/bare.hhc", "broken.chm::/b.hhc"}));
  // Only the first four letters are those of a help file, so the file is found by name but cannot
  // be opened.
  dir.Write("broken.chm", "ITSF and nothing after it");
  WriteTocChm(dir.path() / "part1.chm", "gone.chm::/toc.hhc", {});
  // Uses a new engine for each call, so nothing recorded for one set shows up in the next. Each
  // element ends with a space, hence the one at the end of the expected texts.
  const auto states = [&](const char* named) {
    CHMParser engine;
    EXPECT_TRUE(engine.SetSearchSet(W(dir.path() / named)));
    std::string text;
    for (const auto& element : engine.GetSearchSet()) {
      text += std::filesystem::path(platform::Utf16ToUtf8(element.chmPath)).filename().string() + ":" +
              (element.opened ? "opened" : "-") + (element.hasFullTextIndex ? ",index" : "") + " ";
    }
    return text;
  };
  // A file that cannot be opened stays in the set, marked "-", and so does the missing root below.
  // One that opens but was compiled without full-text search shows "opened" alone.
  EXPECT_EQ(states("p.chm"), "p.chm:opened,index bare.chm:opened broken.chm:- ");
  EXPECT_EQ(states("part1.chm"), "gone.chm:- ");
}

TEST(SearchSet, ExtensionTestIgnoresLetterCase) {
  TempDir dir;
  auto upper = SimpleChm("p");
  upper.outputName = "Guide.CHM";
  const auto path = CompileChm(dir.path(), upper);
  CHMParser engine;
  EXPECT_TRUE(engine.SetSearchSet(W(path)));
}

}  // namespace

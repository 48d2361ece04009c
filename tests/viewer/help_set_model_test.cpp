// The engine's search set and the viewer's contents tree read merge entries through
// one tokenizer and one resolver: both name the same merged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chmfile.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"
#include "viewer/help_set_host.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;

// Builds a system record with a single entry: a 32-bit 3, a 16-bit 0, a 16-bit length, then the
// sitemap's name and a NUL.
std::string SystemNaming(const std::string& contents) {
  std::string out;
  testing_support::AppendU32(out, 3);
  testing_support::AppendU16(out, 0);
  // The length counts the closing NUL: "toc.hhc" has 7 characters and is stored as 8. It has to
  // agree with the bytes appended below.
  testing_support::AppendU16(out, static_cast<uint16_t>(contents.size() + 1));
  out += contents;
  out += '\0';
  return out;
}

// The name is pasted into the markup unescaped, so it must hold no quotation mark or markup. The
// topic page it points to is never written to the crafted file; only the sitemap text matters to
// these tests.
std::string Entry(const std::string& name) {
  return "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name +
         "\"><param name=\"Local\" value=\"" + name + ".htm\"></OBJECT>\n";
}

// A merge item has no name of its own, so it adds no entry to the expected shapes. The value is
// the target as "file.chm::/sitemap.hhc", in whatever spelling a case wants to try.
std::string Merge(const std::string& value) {
  return "<LI><OBJECT type=\"text/sitemap\"><param name=\"Merge\" value=\"" + value + "\"></OBJECT>\n";
}

// One crafted CHM file: its path below the set's folder and its sitemaps; the
// first sitemap is the one the system record names.
struct CraftedFile {
  std::string path;
  std::vector<std::pair<std::string, std::string>> sitemaps;
};

void Write(const fs::path& folder, const CraftedFile& file) {
  testing_support::ChmWriter writer;
  // The record names the sitemap without its leading slash, "/toc.hhc" as "toc.hhc", while AddFile
  // takes the path with it. front() requires at least one sitemap in each crafted file.
  writer.AddFile("/#SYSTEM", SystemNaming(file.sitemaps.front().first.substr(1)));
  for (const auto& [name, text] : file.sitemaps) writer.AddFile(name, text);
  // A path such as "one/x.chm" lies in a subfolder that does not exist yet in the fresh temporary
  // folder.
  fs::create_directories((folder / file.path).parent_path());
  writer.WriteTo(folder / file.path);
}

// Works on the path text alone without looking at the disk, so `folder` has to be spelled the way
// the stored paths begin. The result can then be compared with the short names in the cases.
std::string Relative(const std::u16string& path, const fs::path& folder) {
  return fs::path(platform::Utf16ToUtf8(path)).lexically_relative(folder).string();
}

// The merged files of the engine's set and of the viewer's tree, sorted, as
// paths below `folder`.
struct MergedFiles {
  std::vector<std::string> engine;
  std::vector<std::string> tree;
};

// Opens the same root twice, once with the engine and once with the viewer's host, and collects
// what each merged. The EXPECT checks do not stop the function, so a failed opening is reported
// and the comparison in the caller still runs.
MergedFiles MergedFilesOf(const fs::path& root, const fs::path& folder) {
  MergedFiles merged;
  CHMParser engine;
  EXPECT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(root.string())));
  // Entry 0 of the search set is the root itself, so counting starts at the first merged file.
  for (std::size_t i = 1; i < engine.GetSearchSet().size(); ++i) {
    merged.engine.push_back(Relative(engine.GetSearchSet()[i].chmPath, folder));
  }
  viewer::HelpSetHost host(1);
  EXPECT_TRUE(host.Open(root.string(), ""));
  for (const std::size_t index : host.MergedContentsFiles()) {
    // The root can turn up here when it merges a second sitemap of its own. The engine's list
    // above leaves out the root, so it is dropped here too.
    if (index != 0) merged.tree.push_back(Relative(host.Files().Path(index), folder));
  }
  // The order of discovery is not compared, only which files were found. Sorting keeps duplicates,
  // so a file listed twice on one side still fails the test.
  std::sort(merged.engine.begin(), merged.engine.end());
  std::sort(merged.tree.begin(), merged.tree.end());
  return merged;
}

struct ModelCase {
  const char* label;
  std::vector<CraftedFile> files;  // the first is the root
  std::vector<std::string> merged;
};

// The NUL is built with a count because a "\0" literal would be read as an empty C string and
// vanish. A reader that stops at the NUL would find a.chm and miss b.chm, whose merge follows 5000
// spaces later.
const std::string kNulThenPadding = std::string("<UL>") + Merge("a.chm::/a.hhc") + std::string(1, '\0') +
                                    std::string(5000, ' ') + Merge("b.chm::/b.hhc") + "</UL>";

TEST(HelpSetModel, EngineAndTreeNameTheSameMergedFiles) {
  // Each `merged` list is written in sorted order without the root. In "one_file_two_sitemaps",
  // q.chm is merged twice but listed once, and r.chm is reachable only through its second sitemap,
  // so skipping q.chm as already seen would lose r.chm. In the cycle case, gone.chm was never
  // written and is left out, and q.chm's merge of the root adds nothing.
  const ModelCase cases[] = {
      {"nul_inside_the_first_chunk",
       {{"root.chm", {{"/toc.hhc", kNulThenPadding}}},
        {"a.chm", {{"/a.hhc", "<UL>" + Entry("A") + "</UL>"}}},
        {"b.chm", {{"/b.hhc", "<UL>" + Entry("B") + "</UL>"}}}},
       {"a.chm", "b.chm"}},
      {"same_name_in_two_folders",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Merge("one/x.chm::/x.hhc") + Merge("two\\x.chm::/x.hhc") + "</UL>"}}},
        {"one/x.chm", {{"/x.hhc", "<UL>" + Entry("One") + "</UL>"}}},
        {"two/x.chm", {{"/x.hhc", "<UL>" + Entry("Two") + "</UL>"}}}},
       {"one/x.chm", "two/x.chm"}},
      {"other_letter_case_and_scheme",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Merge("ms-its:Sub_Q.CHM::\\Q.HHC") + "</UL>"}}},
        {"sub_q.chm", {{"/q.hhc", "<UL>" + Entry("Q") + "</UL>"}}}},
       {"sub_q.chm"}},
      {"one_file_two_sitemaps",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Merge("q.chm::/a.hhc") + Merge("q.chm::/b.hhc") + "</UL>"}}},
        {"q.chm", {{"/a.hhc", "<UL>" + Entry("A") + "</UL>"}, {"/b.hhc", "<UL>" + Merge("r.chm::/r.hhc") + "</UL>"}}},
        {"r.chm", {{"/r.hhc", "<UL>" + Entry("R") + "</UL>"}}}},
       {"q.chm", "r.chm"}},
      {"cycle_and_missing_file",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Merge("gone.chm::/g.hhc") + Merge("q.chm::/q.hhc") + "</UL>"}}},
        {"q.chm", {{"/q.hhc", "<UL>" + Entry("Q") + Merge("root.chm::/toc.hhc") + "</UL>"}}}},
       {"q.chm"}},
  };
  for (const ModelCase& c : cases) {
    // The cases reuse names such as root.chm and q.chm. A new folder for each keeps one case's
    // files from satisfying the merges of another.
    testing_support::TempDir dir;
    for (const CraftedFile& file : c.files) Write(dir.path(), file);
    const MergedFiles merged = MergedFilesOf(dir.path() / c.files.front().path, dir.path());
    EXPECT_EQ(merged.engine, c.merged) << c.label;
    EXPECT_EQ(merged.tree, c.merged) << c.label;
  }
}

TEST(HelpSetModel, SampleSetEngineAndTreeAgree) {
  const fs::path root = serve_testing::SampleHelpSet();
  const MergedFiles merged = MergedFilesOf(root, root.parent_path());
  // The names are in alphabetical order because the helper sorts them, so this says nothing about
  // the order of merging.
  EXPECT_EQ(merged.engine, (std::vector<std::string>{"editing.chm", "printing.chm", "sharing.chm"}));
  EXPECT_EQ(merged.tree, merged.engine);
}

// "name(child,child)" of a contents tree.
std::string Shape(const std::vector<viewer::ContentsNode>& nodes) {
  // A comma goes before each node once something has been written, and children follow their
  // parent in brackets without one. A with the child B, followed by C, gives "A(B),C".
  std::string out;
  for (const viewer::ContentsNode& node : nodes) {
    if (!out.empty()) out += ",";
    out += node.name;
    if (!node.children.empty()) out += "(" + Shape(node.children) + ")";
  }
  return out;
}

std::size_t CountNodes(const std::vector<viewer::ContentsNode>& nodes) {
  // Counts this level first and then adds every level below, whether or not a node links to a
  // page.
  std::size_t count = nodes.size();
  for (const viewer::ContentsNode& node : nodes) count += CountNodes(node.children);
  return count;
}

TEST(ContentsTree, SplicesAsADesktopViewerShowsTheSet) {
  struct Case {
    const char* label;
    std::vector<CraftedFile> files;
    std::string shape;
  };
  // In the first case the list after the merge hangs below Refs, not below the merged Q1, giving
  // "Refs(Api),Q1(Q2),End". A repeat is judged by file and sitemap together: root.chm may splice
  // in its own /more.hhc, but the merge back to /toc.hhc is cut, as is q.chm's merge of itself.
  // With stray closing tags the surplus ones are passed over, the second list goes below A, and C
  // still lands at the top.
  const Case cases[] = {
      {"list_after_a_merge_belongs_to_the_entry_before",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Entry("Refs") + Merge("q.chm::/q.hhc") + "<UL>" + Entry("Api") +
                                       "</UL>" + Entry("End") + "</UL>"}}},
        {"q.chm", {{"/q.hhc", "<UL>" + Entry("Q1") + "<UL>" + Entry("Q2") + "</UL></UL>"}}}},
       "Refs(Api),Q1(Q2),End"},
      {"one_file_under_two_sitemaps_and_itself",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Entry("A") + Merge("q.chm::/a.hhc") + Merge("q.chm::/b.hhc") +
                                       Merge("root.chm::/more.hhc") + "</UL>"},
                      {"/more.hhc", "<UL>" + Entry("More") + "</UL>"}}},
        {"q.chm", {{"/a.hhc", "<UL>" + Entry("QA") + "</UL>"}, {"/b.hhc", "<UL>" + Entry("QB") + "</UL>"}}}},
       "A,QA,QB,More"},
      {"cycles_cut_per_file_and_sitemap",
       {{"root.chm", {{"/toc.hhc", "<UL>" + Entry("Root") + Merge("q.chm::/q.hhc") + "</UL>"}}},
        {"q.chm", {{"/q.hhc", "<UL>" + Entry("Q") + Merge("root.chm::/toc.hhc") + Merge("q.chm::/q.hhc") + "</UL>"}}}},
       "Root,Q"},
      {"stray_closing_tags",
       {{"root.chm", {{"/toc.hhc", "</UL></OBJECT><UL>" + Entry("A") + "</UL></UL><UL>" + Entry("B") +
                                       "</LI></UL>>" + Entry("C")}}}},
       "A(B),C"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    for (const CraftedFile& file : c.files) Write(dir.path(), file);
    viewer::HelpSetHost host(1);
    // The case's label is added because the assertion ends the whole test, and the cases after it
    // do not run.
    ASSERT_TRUE(host.Open((dir.path() / c.files.front().path).string(), "")) << c.label;
    EXPECT_EQ(Shape(host.Contents()), c.shape) << c.label;
  }
}

// A file whose metadata name no sitemap falls back to its one sitemap of the kind
// at the top; with several there is no telling which, and none is taken.
TEST(ContentsTree, OnlyTopLevelSitemapOfAKind) {
  CHMFile sample;
  ASSERT_TRUE(sample.Open(platform::Utf8ToUtf16(serve_testing::SampleHelpSet().string())));
  EXPECT_EQ(sample.OnlyTopLevelFileWith(".hhc"), u"/notes.hhc");
  const fs::path sdk = fs::path(CHMSEARCH_CORPUS_DIR) / "htmlhelp_sdk" / "htmlhelp.chm";
  if (!fs::exists(sdk)) return;
  CHMFile master;
  ASSERT_TRUE(master.Open(platform::Utf8ToUtf16(sdk.string())));
  EXPECT_EQ(master.OnlyTopLevelFileWith(".hhc"), u"");
}

// The SDK's master merges two files and a second table of contents of its own; the
// tree holds every entry of the four sitemaps (509 objects with a name).
TEST(ContentsTree, CorpusSdkSetShowsEveryEntryOfItsSitemaps) {
  const fs::path root = fs::path(CHMSEARCH_CORPUS_DIR) / "htmlhelp_sdk" / "htmlhelp.chm";
  if (!fs::exists(root)) GTEST_SKIP() << "corpus not present";
  viewer::HelpSetHost host(1);
  ASSERT_TRUE(host.Open(root.string(), ""));
  EXPECT_EQ(CountNodes(host.Contents()), 509u);
  std::vector<std::string> merged;
  for (const std::size_t index : host.MergedContentsFiles()) {
    merged.push_back(fs::path(platform::Utf16ToUtf8(host.Files().Path(index))).filename().string());
  }
  // This list is compared unsorted, so the order of merging counts here. htmlhelp.chm is the root
  // and appears because it merges a second sitemap of its own.
  EXPECT_EQ(merged, (std::vector<std::string>{"api.chm", "htmlhelp.chm", "hhaxref.chm"}));
}

}  // namespace

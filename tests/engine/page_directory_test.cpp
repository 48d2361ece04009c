// Pages found in a directory read once resolve exactly as chmlib's resolver does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "chmfile.h"
#include "engine/page_directory.h"
#include "platform/wide_string.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"
#include "topics/chm_intruder.h"

namespace {

namespace fs = std::filesystem;

// Called by chm_enumerate for each entry; `names` is the vector StoredNames passes in. Returning
// the continue code keeps the enumeration going to the last entry.
int CollectName(chmFile*, chmUnitInfo* unit, void* names) {
  static_cast<std::vector<std::string>*>(names)->push_back(unit->path);
  return CHM_ENUMERATOR_CONTINUE;
}

// Lists the names through a chmlib handle of its own, apart from the CHMFile being tested. A file
// that does not open gives an empty list, which ExpectSameAsResolver treats as a failure.
std::vector<std::string> StoredNames(const fs::path& chm) {
  std::vector<std::string> names;
  chmFile* handle = chm_open(chm.c_str());
  if (handle == nullptr) return names;
  chm_enumerate(handle, CHM_ENUMERATE_ALL, CollectName, &names);
  chm_close(handle);
  return names;
}

// The lambda takes an unsigned char because toupper and tolower are undefined for negative values,
// which a plain char above 127 can have.
std::string WithCase(std::string name, int (*change)(int)) {
  std::transform(name.begin(), name.end(), name.begin(), [&](unsigned char c) { return static_cast<char>(change(c)); });
  return name;
}

// Every stored name as stored, in other letter cases, without its leading "/", and
// with a letter too many.
std::vector<std::u16string> PathsToTry(const CHMFile& file, const std::vector<std::string>& names) {
  std::vector<std::u16string> paths{u"", u"/", u"/missing.htm", u"missing.htm"};
  for (const std::string& name : names) {
    // "/Dup.htm" gives "/Dup.htm", "/DUP.HTM", "/dup.htm" and "/Dup.htmx", each also without its
    // slash: eight paths for one name.
    for (const std::string& variant : {name, WithCase(name, ::toupper), WithCase(name, ::tolower), name + "x"}) {
      const std::u16string path = file.DecodeText(variant);
      paths.push_back(path);
      if (!path.empty() && path.front() == u'/') paths.push_back(path.substr(1));
    }
  }
  return paths;
}

// Both ways of reading the directory: whole for many lookups, chunk by chunk for a few.
void ExpectSameAsResolver(const fs::path& chm, size_t expectedLookups);

// A fatal failure in the first call returns only from that call, so the second way of reading is
// still tried.
void ExpectSameAsResolver(const fs::path& chm) {
  ExpectSameAsResolver(chm, PageDirectory::kWholeDirectoryLookups);
  ExpectSameAsResolver(chm, 1);
}

void ExpectSameAsResolver(const fs::path& chm, size_t expectedLookups) {
  SCOPED_TRACE(chm.string() + ", " + std::to_string(expectedLookups) + " lookups expected");
  CHMFile file;
  ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(chm.string())));
  PageDirectory directory(file, expectedLookups);
  // Unless the directory was read by PageDirectory itself, the comparison below would say nothing
  // about that reading.
  EXPECT_TRUE(directory.ReadsOwnDirectory());
  const std::vector<std::string> names = StoredNames(chm);
  ASSERT_FALSE(names.empty());
  size_t found = 0;
  for (const std::u16string& path : PathsToTry(file, names)) {
    chmUnitInfo expected{};
    chmUnitInfo actual{};
    const bool resolved = CHMIntruder::FindPage(file, path, expected);
    // Paths that do not resolve count as well: both sides have to agree on a miss. The check is
    // fatal, so one disagreement does not repeat for thousands of paths.
    ASSERT_EQ(directory.FindPage(path, actual), resolved) << platform::Utf16ToUtf8(path);
    if (!resolved) continue;
    ++found;
    EXPECT_EQ(actual.space, expected.space) << platform::Utf16ToUtf8(path);
    EXPECT_EQ(actual.start, expected.start) << platform::Utf16ToUtf8(path);
    EXPECT_EQ(actual.length, expected.length) << platform::Utf16ToUtf8(path);
    EXPECT_STREQ(actual.path, expected.path);
  }
  // Keeps the test from passing on misses alone, where no position or length is ever compared.
  // Each name is tried in several spellings, so even the exact ones should exceed half the number
  // of names.
  EXPECT_GT(found, names.size() / 2);
}

TEST(PageDirectory, CompiledHelpFileResolvesAsChmlibDoes) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm;
  chm.name = "pages";
  // Enough pages, with long names, for several listing chunks under an index.
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    chm.topics.push_back({"section_" + std::to_string(i % 7) + "/Page_With_A_Long_Name_" + n + ".htm",
                          "Page " + n, "<p>page " + n + "</p>"});
  }
  ExpectSameAsResolver(testing_support::CompileChm(dir.path(), chm));
}

TEST(PageDirectory, NamesDifferingInCaseAndFoldersResolveAsChmlibDoes) {
  testing_support::TempDir dir;
  testing_support::ChmWriter writer;
  writer.AddFile("/#SYSTEM", std::string(4, '\0'));
  // These two names differ only in letter case, and chmlib ignores case when resolving, so either
  // could answer a lookup. The contents have the same length but lie at different places, so
  // `start` tells which of the two was chosen.
  writer.AddFile("/Dup.htm", "<html>upper</html>");
  writer.AddFile("/dup.htm", "<html>lower</html>");
  // A name ending in "/" with no content stands for a folder; it has to resolve, or fail to, just
  // as it does in chmlib.
  writer.AddFile("/html/", "");
  for (int i = 0; i < 600; ++i) writer.AddFile("/html/p" + std::to_string(i) + ".htm", "<html>p</html>");
  const fs::path chm = dir.path() / "crafted.chm";
  writer.WriteTo(chm);
  ExpectSameAsResolver(chm);
}

// The directory comes from the file chmlib has open: a file put in its place after
// the open changes nothing.
TEST(PageDirectory, ReadsTheOpenFileWhateverItsPathNamesSince) {
  testing_support::TempDir dir;
  testing_support::ChmWriter writer;
  writer.AddFile("/#SYSTEM", std::string(4, '\0'));
  writer.AddFile("/page.htm", "<html>page</html>");
  const fs::path chm = dir.path() / "swapped.chm";
  writer.WriteTo(chm);
  CHMFile file;
  ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(chm.string())));
  ASSERT_GE(file.GetDescriptor(), 0);
  testing_support::WriteFile(dir.path() / "other.chm", "not a help file at all");
  // The rename changes only what the path names; the open descriptor still refers to the old file.
  // A directory read by path would meet plain text here.
  fs::rename(dir.path() / "other.chm", chm);

  // Created after the swap, so that none of its reading can have happened while the path still
  // named the help file.
  PageDirectory directory(file);
  EXPECT_TRUE(directory.ReadsOwnDirectory());
  chmUnitInfo page{};
  EXPECT_TRUE(directory.FindPage(u"page.htm", page));
  file.Close();
  EXPECT_EQ(file.GetDescriptor(), -1);
}

TEST(PageDirectory, RealHelpFilesResolveAsChmlibDoes) {
  const fs::path corpus = CHMSEARCH_CORPUS_DIR;
  // The folder's path is fixed at build time and the folder may be absent; the test is then
  // reported as skipped, not as passed.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    // The comparison is exact, so files with the extension in another letter case are passed over.
    if (entry.path().extension() == ".chm") ExpectSameAsResolver(entry.path());
  }
}

}  // namespace

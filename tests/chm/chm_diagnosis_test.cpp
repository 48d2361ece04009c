// The reasons the library gives for a path that cannot serve as a help file, and
// its test for a full-text index.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chm/chm_diagnosis.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::SimpleChm;
using testing_support::TempDir;

// The help files are compiled once and shared by the tests of the fixture, which only read them. A
// test that changed one would affect those that run after it.
class ChmDiagnosis : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    const auto good = CompileChm(dir->path(), SimpleChm("good"));
    auto bare = SimpleChm("bare");
    bare.extraOptions += "Full-text search=No\n";
    CompileChm(dir->path(), bare);
    // The first 0x50 (80) bytes keep the ITSF signature, so this file gets past the signature
    // check and fails only when it is opened.
    dir->Write("truncated.chm", testing_support::ReadWholeFile(good).substr(0, 0x50));
    dir->Write("text.chm", "plain text, not a help file");
    // Two bytes are fewer than the four of the signature, which makes this the case of a file that
    // ends inside it.
    dir->Write("short.chm", "IT");
    dir->Write("empty.chm", "");
    dir->Write("notes.txt", "x");
    std::filesystem::create_directories(dir->path() / "folder.chm");
  }
  // Releases the directory when the suite ends instead of leaving it to the destruction of statics
  // at program exit.
  static void TearDownTestSuite() { dir.reset(); }

  static std::string PathOf(const std::string& name) { return (dir->path() / name).string(); }

  // Null outside the span between SetUpTestSuite and TearDownTestSuite, so PathOf may be called
  // only from within the tests and the setup.
  static std::unique_ptr<TempDir> dir;
};

std::unique_ptr<TempDir> ChmDiagnosis::dir;

TEST_F(ChmDiagnosis, NamesTheFirstReasonThatApplies) {
  struct Case {
    const char* name;
    const char* reason;  // empty: usable
  };
  // Several rows would fit more than one reason and so fix the order of the checks. "notes.txt"
  // holds no signature either, yet its name is what gets reported, and "empty.chm" is called
  // empty, not unsigned.
  const Case cases[] = {
      {"good.chm", ""},
      {"bare.chm", ""},  // usable as a file; the missing index is a matter for searches
      {"missing.chm", "no such file"},
      {"folder.chm", "is a directory, not a CHM file"},
      {"empty.chm", "the file is empty"},
      {"text.chm", "not a CHM file (no ITSF signature)"},
      {"short.chm", "not a CHM file (no ITSF signature)"},
      {"truncated.chm", "damaged or truncated CHM file (it cannot be opened)"},
      {"notes.txt", "the file name does not end in \".chm\""},
  };
  for (const Case& c : cases) {
    // A usable file gives no reason at all; value_or turns that into the empty string the table
    // uses for it.
    EXPECT_EQ(DiagnoseChmFile(PathOf(c.name)).value_or(""), c.reason) << c.name;
  }
}

TEST_F(ChmDiagnosis, TellsFilesWithAnIndexFromFilesWithout) {
  for (const auto& [name, indexed] : {std::pair{"good.chm", true}, std::pair{"bare.chm", false}}) {
    CHMFile file;
    // The file without an index must still open, since the index test works on an open file.
    ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(PathOf(name)))) << name;
    EXPECT_EQ(HasFullTextIndex(file), indexed) << name;
  }
}

TEST(ChmFileName, EndsInChmInAnyLetterCase) {
  // Only the end of the whole path counts: ".chm" in a directory name or before another extension
  // does not qualify, while a bare ".chm" does. These are plain strings, and no such files are
  // created.
  for (const auto& [path, expected] : {std::pair{u"/a/guide.chm", true}, std::pair{u"/a/Guide.CHM", true},
                                       std::pair{u"/a/guide.chm.bak", false}, std::pair{u"/a.chm/guide", false},
                                       std::pair{u"guide", false}, std::pair{u".chm", true}}) {
    EXPECT_EQ(HasChmFileName(path), expected) << platform::Utf16ToUtf8(path);
  }
}

}  // namespace

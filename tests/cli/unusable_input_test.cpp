// Every command names the file it cannot use and why, and exits with status 2.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "support/help_set_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::RunProgram;
using testing_support::SimpleChm;
using testing_support::TempDir;

// chmcmd reads the last of repeated project settings.
FixtureChm WithoutIndex(FixtureChm chm) {
  chm.extraOptions += "Full-text search=No\n";
  return chm;
}

// Reads in binary mode so that the bytes come back unchanged. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files are compiled and written once for the whole suite and shared by its tests through the
// static folder, so a test that changed one would affect the tests run after it.
class ToolUnusableInput : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    const std::string good = CompileChm(dir->path(), SimpleChm("good")).string();
    // The first 0x50 (80) bytes keep the signature at the start of the file, so the expected
    // reason is damage, not the missing signature that text.chm is refused for.
    dir->Write("truncated.chm", ReadBytes(good).substr(0, 0x50));
    dir->Write("text.chm", "plain text, not a help file");
    dir->Write("empty.chm", "");
    // Neither empty nor a help file, yet the expected reason is the file name: the name has to be
    // judged before the content.
    dir->Write("notes.txt", "x");
    // The folder's name ends in ".chm", so that being a directory is the only thing wrong with it.
    std::filesystem::create_directories(dir->path() / "folder.chm");
    CompileChm(dir->path(), WithoutIndex(SimpleChm("bare")));
    // A help set with one searchable file and one without an index, and one
    // where no file has an index.
    CompileChm(dir->path(), SimpleChm("mixed", {"bare.chm::/bare.hhc"}));
    // The option goes on allbare.chm itself; the bare.chm it merges was already compiled without
    // an index above.
    CompileChm(dir->path(), WithoutIndex(SimpleChm("allbare", {"bare.chm::/bare.hhc"})));
  }
  static void TearDownTestSuite() { dir.reset(); }

  static std::string PathOf(const std::string& name) { return (dir->path() / name).string(); }

  // Search and lookup need a word to look for, the other commands take the path alone.
  // "introduction" is a word the fixture pages contain, as the searches below rely on finding
  // their topics by it.
  static std::vector<std::string> CommandOn(const std::string& command, const std::string& path) {
    if (command == "search" || command == "lookup") return {command, path, "introduction"};
    return {command, path};
  }

  static std::unique_ptr<TempDir> dir;
};

// Null until SetUpTestSuite runs, so PathOf can be called only from within the suite's tests.
std::unique_ptr<TempDir> ToolUnusableInput::dir;

TEST_F(ToolUnusableInput, EveryCommandNamesTheFileAndTheReason) {
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"missing.chm", "no such file"},
      {"folder.chm", "is a directory"},
      {"text.chm", "not a CHM file (no ITSF signature)"},
      {"empty.chm", "the file is empty"},
      {"truncated.chm", "damaged or truncated"},
      {"notes.txt", "the file name does not end in \".chm\""},
  };
  for (const Case& c : cases) {
    // Six files by four commands make 24 runs, each expected to fail alike, whichever command
    // meets the file.
    for (const char* command : {"info", "title", "search", "lookup"}) {
      const auto result = RunProgram(CHMSEARCH_TOOL, CommandOn(command, PathOf(c.name)));
      EXPECT_EQ(result.exitStatus, 2) << command << " " << c.name;
      // The message is looked for within the error output, so more text may follow the reason, but
      // the path must appear in full just as it was given.
      EXPECT_NE(result.err.find("chmsearch: " + PathOf(c.name) + ": " + c.reason), std::string::npos)
          << command << " " << c.name << ": " << result.err;
      EXPECT_EQ(result.out, "") << command << " " << c.name;
    }
  }
}

// A file compiled without full-text search is searched through an index built
// from its pages; only its built-in index, asked for or looked up, is missing.
TEST_F(ToolUnusableInput, FileWithoutIndexIsSearchedThroughItsPages) {
  const std::string bare = PathOf("bare.chm");
  const auto search = RunProgram(CHMSEARCH_TOOL, CommandOn("search", bare));
  EXPECT_EQ(search.exitStatus, 0) << search.err;
  EXPECT_NE(search.out.find("Intro bare"), std::string::npos) << search.out;
  for (const auto& command : {std::vector<std::string>{"lookup", bare, "introduction"},
                              std::vector<std::string>{"search", "--index", "built-in", bare, "introduction"}}) {
    const auto result = RunProgram(CHMSEARCH_TOOL, command);
    EXPECT_EQ(result.exitStatus, 2) << command[0];
    // Compared whole, unlike the reasons above: a second line or an added warning would fail here.
    EXPECT_EQ(result.err, "chmsearch: " + bare + ": no full-text index\n") << command[0];
    EXPECT_EQ(result.out, "");
  }
  // Describing the file still works; info says which index a search goes through.
  const auto info = RunProgram(CHMSEARCH_TOOL, {"info", bare});
  EXPECT_EQ(info.exitStatus, 0);
  EXPECT_NE(info.out.find("[own index: missing]"), std::string::npos) << info.out;
  EXPECT_EQ(RunProgram(CHMSEARCH_TOOL, {"title", bare}).out, "Help bare\n");
}

TEST_F(ToolUnusableInput, OnlyTheBuiltInIndexAskedForLeavesFilesOut) {
  // With no index asked for, bare.chm is searched through its pages, so topics of both files turn
  // up and nothing is warned about.
  const auto both = RunProgram(CHMSEARCH_TOOL, CommandOn("search", PathOf("mixed.chm")));
  EXPECT_EQ(both.exitStatus, 0) << both.err;
  EXPECT_EQ(both.err, "");
  EXPECT_NE(both.out.find("Intro mixed"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find("Intro bare"), std::string::npos) << both.out;
  const auto builtIn =
      RunProgram(CHMSEARCH_TOOL, {"search", "--index", "built-in", PathOf("mixed.chm"), "introduction"});
  EXPECT_EQ(builtIn.exitStatus, 0) << builtIn.err;
  // One member without an index costs only a warning and the status stays 0, because mixed.chm
  // still has an index to search.
  EXPECT_EQ(builtIn.err, "chmsearch: warning: " + PathOf("bare.chm") +
                             ": no full-text index; its topics are not searched\n");
  EXPECT_NE(builtIn.out.find("Intro mixed"), std::string::npos) << builtIn.out;
}

TEST_F(ToolUnusableInput, TheBuiltInIndexAskedForRefusesAHelpSetWithoutAny) {
  // The plain search shows that the set itself is usable, so the refusal below comes from asking
  // for the built-in index.
  const auto found = RunProgram(CHMSEARCH_TOOL, CommandOn("search", PathOf("allbare.chm")));
  EXPECT_EQ(found.exitStatus, 0) << found.err;
  const auto result =
      RunProgram(CHMSEARCH_TOOL, {"search", "--index", "built-in", PathOf("allbare.chm"), "introduction"});
  EXPECT_EQ(result.exitStatus, 2);
  // With no file left to search, the warning becomes an error with status 2: one line for each
  // file, the one named on the command line first.
  EXPECT_EQ(result.err, "chmsearch: " + PathOf("allbare.chm") + ": no full-text index\nchmsearch: " +
                            PathOf("bare.chm") + ": no full-text index\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace

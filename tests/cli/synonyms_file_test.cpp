// --synonyms-file: a list of the user's own instead of the one beside the program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempDir;

// Writes synonym lists into a temporary directory and hands them to the tool's search through
// --synonyms-file. One test runs the same query with and without the list, so that the list alone
// can explain the new hit. The other walks a table of unusable lists and wants exit status 2,
// empty standard output and an error that begins with the file's path and the reason.
const std::string kNotes = CHMSEARCH_SAMPLES_DIR "/notes.chm";

// Makes a word no sample page holds mean "printer". A UTF-8 list begins with
// the byte-order mark; without it the file is read as UTF-16.
const std::string kByteOrderMark = "\xEF\xBB\xBF";
// Holds no byte-order mark, so each test chooses: kByteOrderMark + kOwnList is a usable list,
// kOwnList alone is the unmarked one.
const char* const kOwnList = R"(<?xml version="1.0" encoding="utf-8"?>
<synonym-list>
  <lcid>1033</lcid>
  <list-data>
    <syn><word>zyzzyva</word><word>printer</word></syn>
  </list-data>
</synonym-list>
)";

std::vector<std::string> TopicTitles(const std::string& jsonText) {
  std::vector<std::string> titles;
  const nlohmann::json parsed = nlohmann::json::parse(jsonText);
  for (const auto& hit : parsed["results"]) titles.push_back(hit["topicTitle"]);
  return titles;
}

TEST(ToolSynonymsFile, OwnListMakesAQueryFindMore) {
  TempDir dir;
  const std::string list = dir.Write("mine.xml", kByteOrderMark + kOwnList).string();
  const auto without = RunProgram(CHMSEARCH_TOOL, {"search", "--json", "--synonyms", kNotes, "zyzzyva"});
  EXPECT_EQ(without.exitStatus, 1);
  // The output must be JSON even when nothing is found, since parse throws on anything else, empty
  // text included.
  EXPECT_TRUE(TopicTitles(without.out).empty());

  const auto with =
      RunProgram(CHMSEARCH_TOOL, {"search", "--json", "--synonyms", "--synonyms-file", list, kNotes, "zyzzyva"});
  ASSERT_EQ(with.exitStatus, 0) << with.err;
  EXPECT_EQ(TopicTitles(with.out), (std::vector<std::string>{"Choosing a printer"}));
}

TEST(ToolSynonymsFile, UnusableListIsAnErrorNamingTheFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "folder.xml");
  dir.Write("empty.xml", "");
  dir.Write("text.xml", kByteOrderMark + "printer, zyzzyva\n");
  dir.Write("unmarked.xml", kOwnList);
  dir.Write("stops.xml",
            kByteOrderMark +
                "<?xml version=\"1.0\"?><synonym-list><lcid>1033</lcid><list-data><stop-words><word>a</word>"
                "</stop-words></list-data></synonym-list>");
  struct Case {
    const char* name;
    const char* reason;
  };
  // No file named missing.xml is written above. The reasons are compared as beginnings, so the
  // line feed in the text.xml case matters: it rules out the longer hint about the mark that
  // unmarked.xml gets.
  const Case cases[] = {
      {"missing.xml", "no such file"},
      {"folder.xml", "is a directory"},
      {"empty.xml", "the file is empty"},
      {"text.xml", "not a synonym list: no \"<?xml\" begins the list\n"},
      // stop words alone are not used either
      {"stops.xml", "not a synonym list: no <syn> group holds a <word>"},
      {"unmarked.xml", "not a synonym list: no \"<?xml\" begins the list; a UTF-8 list must begin with a "
                       "byte-order mark"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir.path() / c.name).string();
    const auto result =
        RunProgram(CHMSEARCH_TOOL, {"search", "--synonyms", "--synonyms-file", path, kNotes, "printer"});
    EXPECT_EQ(result.exitStatus, 2) << c.name;
    // rfind from position 0 can match at the start alone, so this is a "begins with" test; text
    // after the reason is not compared.
    EXPECT_EQ(result.err.rfind("chmsearch: " + path + ": " + c.reason, 0), 0u) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
  }
}

}  // namespace

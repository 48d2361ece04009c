// The chmsearch tool's search and lookup commands on the bundled sample help set.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/run_program.h"

namespace {

using testing_support::RunProgram;

// Runs the chmsearch tool through RunProgram and judges it by its exit status, standard output and
// standard error. The statuses checked are 0 for hits, 1 for nothing found and 2 for a bad command
// line or file. Tests that need exact fields or order ask for --json and parse the output; the
// others look for fragments of plain text. Titles, paths and counts come from the sample help
// files, so a change to those pages can change what is expected here.
const std::string kNotes = CHMSEARCH_SAMPLES_DIR "/notes.chm";

TEST(ToolSearch, PrintsRankedHitsFromTheWholeSet) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", kNotes, "print"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("Printing a note"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("[Printing Notes]"), std::string::npos);
  // The command names notes.chm, yet this URL lies in printing.chm: the hit shows that the search
  // reached another file of the set.
  EXPECT_NE(result.out.find("mk:@MSITStore:" CHMSEARCH_SAMPLES_DIR "/printing.chm::/print.htm"), std::string::npos);
  EXPECT_NE(result.out.find("[Lighthouse Notes Help]"), std::string::npos);
}

TEST(ToolSearch, JsonListsEveryResultInOrder) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "--json", "--prefix", kNotes, "not"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["query"], "not");
  EXPECT_EQ(json["flags"], 1);
  ASSERT_GE(json["results"].size(), 5u);
  // Higher than any rank expected, so the first hit passes. Equal neighbours pass too: 8, 8, 5 is
  // in order; 5, 8 is not.
  double previous = 1e9;
  for (const auto& hit : json["results"]) {
    for (const char* key : {"rank", "chmTitle", "topicTitle", "url", "summary"}) EXPECT_TRUE(hit.contains(key));
    EXPECT_LE(hit["rank"].get<double>(), previous);
    previous = hit["rank"].get<double>();
  }
}

TEST(ToolSearch, ArgumentWithSpacesIsAPhrase) {
  const auto phrase = RunProgram(CHMSEARCH_TOOL, {"search", "--json", kNotes, "printed pages"});
  const auto words = RunProgram(CHMSEARCH_TOOL, {"search", "--json", kNotes, "printed", "pages"});
  const auto phraseJson = nlohmann::json::parse(phrase.out);
  EXPECT_EQ(phraseJson["query"], "\"printed pages\"");
  EXPECT_EQ(nlohmann::json::parse(words.out)["query"], "printed pages");
  // Must hold before [0] is read: on a const json value operator[] does not check the index.
  ASSERT_EQ(phraseJson["results"].size(), 1u);
  EXPECT_EQ(phraseJson["results"][0]["topicTitle"], "Page setup and margins");
}

TEST(ToolSearch, LimitCutsTheList) {
  // The same query gives at least five results in the JSON test above, so a list of two shows that
  // the limit did the cutting.
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "--json", "--limit", "2", "--prefix", kNotes, "not"});
  EXPECT_EQ(nlohmann::json::parse(result.out)["results"].size(), 2u);
}

TEST(ToolSearch, NothingFoundExitsWithOne) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", kNotes, "zyzzyva"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("nothing found"), std::string::npos);
}

TEST(ToolSearch, UsageAndFileErrorsExitWithTwo) {
  EXPECT_EQ(RunProgram(CHMSEARCH_TOOL, {"search", kNotes}).exitStatus, 2);
  EXPECT_EQ(RunProgram(CHMSEARCH_TOOL, {"search", "--limit", "-1", kNotes, "x"}).exitStatus, 2);
  const auto missing = RunProgram(CHMSEARCH_TOOL, {"search", "/nonexistent/help.chm", "x"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.err.find("/nonexistent/help.chm: no such file"), std::string::npos);
}

TEST(ToolLookup, ListsTopicsOfOneFile) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"lookup", "--json", CHMSEARCH_SAMPLES_DIR "/printing.chm", "Print"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  ASSERT_EQ(json["topics"].size(), 2u);
  EXPECT_EQ(json["topics"][0]["path"], "print.htm");
  EXPECT_EQ(json["topics"][1]["path"], "printers.htm");
  EXPECT_EQ(json["topics"][0]["positions"].size(), 3u);
  // Lookup keeps to the convention of search: status 1 when the word is in no topic.
  EXPECT_EQ(RunProgram(CHMSEARCH_TOOL, {"lookup", CHMSEARCH_SAMPLES_DIR "/printing.chm", "zyzzyva"}).exitStatus, 1);
}

}  // namespace

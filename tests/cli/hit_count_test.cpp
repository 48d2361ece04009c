// How many hits `search` shows: the best 20 to a person at a terminal with a line
// telling how many more there are, every hit to a script, and what -n and --all
// ask for; the messages for a limit that is not a whole number.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/help_set_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "terminal_runner.h"

namespace {

using cli_testing::RunOnTerminal;
using cli_testing::TerminalStream;
using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::RunProgram;
using testing_support::TempDir;

// Must stay above 20, or the terminal's default cut would not show. The remainders spelled out in
// the tests follow from it: 25 - 20 = 5, 25 - 3 = 22, 25 - 24 = 1 and 25 - 2 = 23, so a new count
// means new expected lines.
constexpr size_t kTopics = 25;

// Numbered hit lines of a plain listing ("12.  0.873  Title ...").
size_t ListedHits(const std::string& listing) {
  size_t hits = 0;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const size_t dot = line.find(". ");
    // The first character that is no digit must be the dot itself: "12.  0.873" has both at 2 and
    // counts, while a sentence with ". " in it does not. Without the npos test a line of digits
    // alone would count too, as both searches would then return npos.
    if (dot > 0 && dot != std::string::npos && line.find_first_not_of("0123456789") == dot) ++hits;
  }
  return hits;
}

// "Topic N" of each hit line, in listing order.
std::vector<std::string> TopicTitles(const std::string& listing) {
  std::vector<std::string> titles;
  // Takes each "Topic " in the text, not one per line, so it relies on the fixture's page bodies
  // never using that word.
  for (size_t at = listing.find("Topic "); at != std::string::npos; at = listing.find("Topic ", at + 1)) {
    // Skips the 6 characters of "Topic " and stops after the number. If the text ends there, end
    // is npos and substr simply runs to the end.
    const size_t end = listing.find_first_not_of("0123456789", at + 6);
    titles.push_back(listing.substr(at, end - at));
  }
  return titles;
}

// The help file is compiled once and shared by all tests of the suite, which only search it. A
// test that changed it would disturb the others.
class ToolHitCount : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    FixtureChm chm;
    chm.name = "lanterns";
    for (size_t i = 1; i <= kTopics; ++i) {
      const std::string number = std::to_string(i);
      // More mentions make a better hit, so that every rank differs.
      std::string body = "<h1>Lantern " + number + "</h1>\n<p>The lantern glows all night long.";
      for (size_t j = 0; j < i; ++j) body += " Lantern.";
      chm.topics.push_back({"t" + number + ".htm", "Topic " + number, body + "</p>\n"});
    }
    chmPath = CompileChm(dir->path(), chm).string();
  }
  static void TearDownTestSuite() { dir.reset(); }

  // Options go between the command and the file: {"-n", "3"} becomes search -n 3 <chmPath>
  // lantern. Each topic mentions the query word, so an unlimited search hits all kTopics.
  static std::vector<std::string> Search(const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"search"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {chmPath, "lantern"});
    return arguments;
  }

  static std::unique_ptr<TempDir> dir;
  static std::string chmPath;
};

std::unique_ptr<TempDir> ToolHitCount::dir;
std::string ToolHitCount::chmPath;

TEST_F(ToolHitCount, ATerminalGetsTheBestTwentyAndHowManyMore) {
  const auto result = RunOnTerminal(CHMSEARCH_TOOL, Search({}), TerminalStream::kStandardOutput);
  ASSERT_EQ(result.exitStatus, 0) << result.captured;
  EXPECT_EQ(ListedHits(result.terminal), 20u) << result.terminal;
  // The terminal turns "\n" into "\r\n"; the piped listing further down ends in a bare "\n".
  EXPECT_TRUE(result.terminal.ends_with("\u2026 5 more hits; -n 0 or --all shows all\r\n")) << result.terminal;
  // They are the first twenty of the whole list, in its order.
  const auto all = nlohmann::json::parse(RunProgram(CHMSEARCH_TOOL, Search({"--json"})).out)["results"];
  // The JSON run writes to a pipe and sets no limit, so it holds the full ranking to compare the
  // terminal's first 20 with.
  std::vector<std::string> best;
  for (size_t i = 0; i < 20; ++i) best.push_back(all[i]["topicTitle"]);
  EXPECT_EQ(TopicTitles(result.terminal), best);
}

TEST_F(ToolHitCount, LimitsOnATerminal) {
  struct Case {
    std::vector<std::string> options;
    size_t listed;
    // Empty when nothing is held back and no closing line may appear.
    std::string lastLine;
  };
  const Case cases[] = {
      {{"-n", "0"}, kTopics, ""},
      {{"--all"}, kTopics, ""},
      {{"--all", "-n", "0"}, kTopics, ""},
      {{"-n", "3"}, 3, "\u2026 22 more hits; -n 0 or --all shows all\r\n"},
      {{"--limit", "24"}, 24, "\u2026 1 more hit; -n 0 or --all shows all\r\n"},
      {{"-n", "1000"}, kTopics, ""},
  };
  for (const Case& c : cases) {
    const auto result = RunOnTerminal(CHMSEARCH_TOOL, Search(c.options), TerminalStream::kStandardOutput);
    const std::string name = testing::PrintToString(c.options);
    ASSERT_EQ(result.exitStatus, 0) << name << result.captured;
    EXPECT_EQ(ListedHits(result.terminal), c.listed) << name;
    // "more hit" is part of both the singular and the plural wording, so one search rules out
    // either.
    if (c.lastLine.empty()) EXPECT_EQ(result.terminal.find("more hit"), std::string::npos) << name;
    else EXPECT_TRUE(result.terminal.ends_with(c.lastLine)) << name << result.terminal;
  }
}

TEST_F(ToolHitCount, ScriptsGetEveryHitUnlessTheyAskForFewer) {
  const auto piped = RunProgram(CHMSEARCH_TOOL, Search({}));
  EXPECT_EQ(ListedHits(piped.out), kTopics);
  EXPECT_EQ(piped.out.find("more hit"), std::string::npos);
  const auto cut = RunProgram(CHMSEARCH_TOOL, Search({"-n", "2"}));
  EXPECT_EQ(ListedHits(cut.out), 2u);
  EXPECT_TRUE(cut.out.ends_with("\u2026 23 more hits; -n 0 or --all shows all\n")) << cut.out;

  // JSON and TSV on a terminal are still for scripts.
  const auto json = RunOnTerminal(CHMSEARCH_TOOL, Search({"--json"}), TerminalStream::kStandardOutput);
  std::string jsonText = json.terminal;
  // Erases just the "\r" of each pair, so every pass leaves one pair fewer and the loop ends.
  for (size_t at; (at = jsonText.find("\r\n")) != std::string::npos;) jsonText.erase(at, 1);
  const auto parsed = nlohmann::json::parse(jsonText);
  EXPECT_EQ(parsed["results"].size(), kTopics);
  EXPECT_EQ(parsed["totalHits"], kTopics);
  const auto tsv = RunOnTerminal(CHMSEARCH_TOOL, Search({"--format", "tsv"}), TerminalStream::kStandardOutput);
  // One line per hit and nothing else: a heading or a closing count would make it 26.
  EXPECT_EQ(std::count(tsv.terminal.begin(), tsv.terminal.end(), '\n'), static_cast<long>(kTopics));

  const auto shortJson = RunProgram(CHMSEARCH_TOOL, Search({"--json", "-n", "4"}));
  const auto shortParsed = nlohmann::json::parse(shortJson.out);
  EXPECT_EQ(shortParsed["results"].size(), 4u);
  // The total still tells of all 25 hits when only 4 are returned.
  EXPECT_EQ(shortParsed["totalHits"], kTopics);
  for (const auto& hit : shortParsed["results"]) EXPECT_FALSE(hit["summary"].get<std::string>().empty());
}

TEST_F(ToolHitCount, LimitMustBeAWholeNumber) {
  for (const char* limit : {"-1", "abc", "1.5", "", "3x", "+2", "0x10"}) {
    const auto result = RunProgram(CHMSEARCH_TOOL, Search({"-n", limit}));
    EXPECT_EQ(result.exitStatus, 2) << limit;
    EXPECT_TRUE(result.err.starts_with("--limit takes a whole number (0 for all)\n")) << limit << ": " << result.err;
    EXPECT_EQ(result.out, "") << limit;
  }
  // Only a nonzero limit contradicts --all; with -n 0 both ask for everything, which
  // LimitsOnATerminal expects to succeed. The message says --limit even though -n was typed.
  const auto contradiction = RunProgram(CHMSEARCH_TOOL, Search({"--all", "-n", "3"}));
  EXPECT_EQ(contradiction.exitStatus, 2);
  EXPECT_TRUE(contradiction.err.starts_with("--all: contradicts --limit 3\n")) << contradiction.err;
}

TEST(ToolCommands, AWordThatIsNoCommandIsNamedWithTheNearest) {
  const auto misspelt = RunProgram(CHMSEARCH_TOOL, {"serch", "x.chm", "foo"});
  EXPECT_EQ(misspelt.exitStatus, 2);
  // Compared whole, so a further complaint about x.chm would fail the test.
  EXPECT_EQ(misspelt.err, "chmsearch: \"serch\" is not a command; did you mean \"search\"?\n");
  EXPECT_EQ(misspelt.out, "");
  const auto unknown = RunProgram(CHMSEARCH_TOOL, {"frobnicate"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(unknown.err,
            "chmsearch: \"frobnicate\" is not a command; the commands are info, title, search, lookup, index, serve\n");
}

}  // namespace

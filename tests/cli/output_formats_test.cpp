// --format plain|json|tsv (and --json, its older spelling) and --limit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/run_program.h"

namespace {

using testing_support::RunProgram;

// Runs `search`, `lookup` and `info` on the sample files and mostly checks the output forms
// against each other. Parsed JSON is the reference for the TSV fields, and the uncut TSV listing
// is the reference for the limited ones. Small helpers split TSV into lines and fields and round
// ranks the way TSV prints them.
const std::string kNotes = CHMSEARCH_SAMPLES_DIR "/notes.chm";
const std::string kPrinting = CHMSEARCH_SAMPLES_DIR "/printing.chm";

// A final newline adds no empty last line, so the size is the number of records, and empty text
// gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps empty fields: "a\t\tb" gives "a", "" and "b". A line with n tabs has n + 1 fields, so a
// missing value does not shift the ones after it.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1) {
    fields.push_back(line.substr(begin, tab - begin));
  }
  fields.push_back(line.substr(begin));
  return fields;
}

// JSON carries the rank at full precision and TSV three decimals, so 0.87349 has to be formatted
// to "0.873" before comparing. snprintf cuts the text at the buffer size and does not write past
// it.
std::string Rank(double rank) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", rank);
  return text;
}

TEST(ToolFormats, TsvHoldsRankTopicChmTitleUrlAndSummaryOfEachJsonHit) {
  const auto tsv = RunProgram(CHMSEARCH_TOOL, {"search", "--format", "tsv", "--prefix", kNotes, "not"});
  const auto json = RunProgram(CHMSEARCH_TOOL, {"search", "--format", "json", "--prefix", kNotes, "not"});
  ASSERT_EQ(tsv.exitStatus, 0) << tsv.err;
  const auto hits = nlohmann::json::parse(json.out)["results"];
  const std::vector<std::string> lines = Lines(tsv.out);
  // The loop uses one index for both lists, so a difference in size must end the test here.
  ASSERT_EQ(lines.size(), hits.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& hit = hits[i];
    const std::vector<std::string> expected{Rank(hit["rank"]), hit["topicTitle"], hit["chmTitle"], hit["url"],
                                            hit["summary"]};
    EXPECT_EQ(Fields(lines[i]), expected) << lines[i];
  }
}

TEST(ToolFormats, JsonShorthandEqualsFormatJson) {
  const std::vector<std::vector<std::string>> commands{
      {"search", "--prefix", kNotes, "print"},
      {"lookup", kPrinting, "print"},
      {"info", kNotes},
  };
  // Takes a copy of each command, because the loop inserts arguments into it.
  for (std::vector<std::string> command : commands) {
    std::vector<std::string> shorthand = command;
    // begin() + 1 is the place right after the command name. The first case becomes search --json
    // --prefix ... here and search --format json --prefix ... below.
    shorthand.insert(shorthand.begin() + 1, "--json");
    command.insert(command.begin() + 1, {"--format", "json"});
    const auto a = RunProgram(CHMSEARCH_TOOL, shorthand);
    const auto b = RunProgram(CHMSEARCH_TOOL, command);
    EXPECT_EQ(a.exitStatus, 0) << a.err;
    EXPECT_EQ(a.out, b.out) << command.front();
    EXPECT_NO_THROW(nlohmann::json::parse(a.out)) << command.front();
  }
}

// The cases are two formats that disagree, an unknown format, a format that `info` does not offer
// and an unknown colour setting. Standard output must stay empty, so that a script does not take
// part of a result for a whole one.
TEST(ToolFormats, ContradictoryOrUnknownFormatsAreUsageErrors) {
  const std::vector<std::vector<std::string>> commands{
      {"search", "--json", "--format", "tsv", kNotes, "print"},
      {"search", "--format", "xml", kNotes, "print"},
      {"info", "--format", "tsv", kNotes},
      {"search", "--color", "sometimes", kNotes, "print"},
  };
  for (const auto& command : commands) {
    const auto result = RunProgram(CHMSEARCH_TOOL, command);
    EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(command);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(result.out, "");
  }
}

TEST(ToolFormats, LimitCutsEveryForm) {
  const auto all = RunProgram(CHMSEARCH_TOOL, {"search", "--format", "tsv", "--prefix", kNotes, "not"});
  const std::vector<std::string> allLines = Lines(all.out);
  const size_t total = allLines.size();
  // With more than 3 hits, a limit of 2 leaves at least 2 over. The note is then in the plural,
  // and a third line would show if the cut failed.
  ASSERT_GT(total, 3u);
  for (const char* limit : {"-n", "--limit"}) {
    const auto tsv = RunProgram(CHMSEARCH_TOOL, {"search", limit, "2", "--format", "tsv", "--prefix", kNotes, "not"});
    // The limited output must equal the first two lines of the full one, so a limit may not change
    // the order or the ranks.
    EXPECT_EQ(Lines(tsv.out), std::vector<std::string>(allLines.begin(), allLines.begin() + 2));
    const auto json = RunProgram(CHMSEARCH_TOOL, {"search", limit, "2", "--json", "--prefix", kNotes, "not"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["results"].size(), 2u);
    const auto plain = RunProgram(CHMSEARCH_TOOL, {"search", limit, "2", "--prefix", kNotes, "not"});
    // The leading newline ties the number to the start of a line, so the same characters within a
    // summary do not count.
    EXPECT_NE(plain.out.find("\n2.  "), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("\n3.  "), std::string::npos) << plain.out;
    EXPECT_TRUE(plain.out.ends_with("\u2026 " + std::to_string(total - 2) + " more hits; -n 0 or --all shows all\n"))
        << plain.out;
  }
  // A limit beyond the hits shows them all and no note.
  const auto wide = RunProgram(CHMSEARCH_TOOL, {"search", "-n", "1000", "--prefix", kNotes, "not"});
  EXPECT_EQ(wide.out.find("more hit"), std::string::npos);
}

// Finding nothing gives status 1, apart from the 2 of a usage error. Standard output stays empty,
// so a script reading TSV sees no records and not a message.
TEST(ToolFormats, TsvAndPlainSayNothingFoundOnStandardError) {
  for (const char* format : {"plain", "tsv"}) {
    const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "--format", format, kNotes, "zyzzyva"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "chmsearch: nothing found for zyzzyva\n");
  }
  // JSON output must still be a whole document when nothing is found, so the empty list itself
  // carries the news and standard error stays silent.
  const auto json = RunProgram(CHMSEARCH_TOOL, {"search", "--json", kNotes, "zyzzyva"});
  EXPECT_EQ(json.exitStatus, 1);
  EXPECT_EQ(json.err, "");
  EXPECT_TRUE(nlohmann::json::parse(json.out)["results"].empty());
}

TEST(ToolFormats, LookupTsvAndPlain) {
  const auto tsv = RunProgram(CHMSEARCH_TOOL, {"lookup", "--format", "tsv", kPrinting, "print"});
  ASSERT_EQ(tsv.exitStatus, 0) << tsv.err;
  const std::vector<std::string> lines = Lines(tsv.out);
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> first = Fields(lines[0]);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], "print.htm");
  EXPECT_EQ(first[1], "Printing a note");
  // regex_match must cover the whole field: "3 17 42" passes, but a trailing space or a comma does
  // not.
  EXPECT_TRUE(std::regex_match(first[3], std::regex("[0-9]+( [0-9]+)*"))) << first[3];

  const auto plain = RunProgram(CHMSEARCH_TOOL, {"lookup", kPrinting, "print"});
  // " +" accepts any padding between the columns, so the check does not depend on column widths.
  // Unlike TSV, the plain form separates positions with a comma and a space.
  EXPECT_TRUE(std::regex_search(plain.out, std::regex("^print\\.htm +Printing a note +count [0-9]+  positions "
                                                      "[0-9]+(, [0-9]+)*\n")))
      << plain.out;
}

}  // namespace

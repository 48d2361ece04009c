// The plain listing of real Japanese and Chinese help files: columns line up by
// display width, and summaries read as text where JSON keeps them as cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/text_layout.h"
#include "support/run_program.h"

namespace {

using testing_support::RunProgram;

struct CorpusQuery {
  const char* file;
  const char* query;
};

// Queries whose hits have titles of East Asian text and summaries cut from page
// source holding character references.
const CorpusQuery kQueries[] = {
    {"ja-JP_DirectX2DLibrary_Help.chm", "include"},
    {"zh-CN_7-zip.chm", "7z"},
};

std::string CorpusPath(const char* file) { return (std::filesystem::path(CHMSEARCH_CORPUS_DIR) / file).string(); }

// The display column at which "[CHM title]" begins on each hit line whose topic
// title is not wider than the listing pads to: a wider title runs on, with the two
// spaces of the gap right after its last character.
std::vector<size_t> ChmTitleColumns(const std::string& listing) {
  std::vector<size_t> columns;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == ' ' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const size_t bracket = line.rfind("  [");
    if (bracket == std::string::npos) continue;
    columns.push_back(cli::DisplayColumns(line.substr(0, bracket)));
  }
  if (columns.empty()) return columns;
  const size_t padded = *std::min_element(columns.begin(), columns.end());
  std::vector<size_t> kept;
  std::istringstream again(listing);
  size_t at = 0;
  for (std::string line; std::getline(again, line);) {
    if (line.empty() || line[0] == ' ' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const size_t bracket = line.rfind("  [");
    if (bracket == std::string::npos) continue;
    const bool runsOn = columns[at] > padded && bracket > 0 && line[bracket - 1] != ' ';
    if (!runsOn) kept.push_back(columns[at]);
    ++at;
  }
  return kept;
}

TEST(ToolCorpusListing, EastAsianTitlesLineUp) {
  for (const CorpusQuery& c : kQueries) {
    const std::string path = CorpusPath(c.file);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
    const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "-n", "12", path, c.query});
    ASSERT_EQ(result.exitStatus, 0) << c.file << result.err;
    const std::vector<size_t> columns = ChmTitleColumns(result.out);
    ASSERT_GE(columns.size(), 4u) << result.out;
    for (const size_t column : columns) EXPECT_EQ(column, columns.front()) << c.file << "\n" << result.out;
  }
}

TEST(ToolCorpusListing, SummariesReadAsTextWhereJsonKeepsThemAsCut) {
  for (const CorpusQuery& c : kQueries) {
    const std::string path = CorpusPath(c.file);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
    const auto json = RunProgram(CHMSEARCH_TOOL, {"search", "--json", path, c.query});
    const auto tsv = RunProgram(CHMSEARCH_TOOL, {"search", "--format", "tsv", path, c.query});
    const auto plain = RunProgram(CHMSEARCH_TOOL, {"search", path, c.query});
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_NE(json.out.find("&lt;"), std::string::npos) << c.file;
    for (const auto* result : {&tsv, &plain}) {
      for (const char* reference : {"&lt;", "&gt;", "&amp;", "&quot;", "&copy;"}) {
        EXPECT_EQ(result->out.find(reference), std::string::npos) << c.file << " " << reference;
      }
    }
  }
}

}  // namespace

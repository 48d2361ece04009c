// Stems every word of the expected-stems list and reports all differences at
// once, so a rule change shows its whole effect in one run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "query/porter_stemmer.h"

namespace {

// The line number counts from 1 and goes into the "@@" header of a difference, so a failure points
// at its entry in the list file.
struct ExpectedStem {
  int line = 0;
  std::string word;
  std::string stem;
};

struct WordList {
  std::vector<ExpectedStem> entries;
  std::vector<std::string> problems;
};

// The npos test must come first, since it guards the index into the line. Counting '\r' as blank
// keeps an empty line of a CR LF file from being reported as malformed.
bool IsIgnored(const std::string& line) {
  const auto first = line.find_first_not_of(" \t\r");
  return first == std::string::npos || line[first] == '#';
}

WordList ReadWordList(const std::string& path) {
  WordList list;
  std::ifstream in(path);
  if (!in) {
    list.problems.push_back("cannot open " + path);
    return list;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (IsIgnored(line)) continue;
    std::istringstream fields(line);
    ExpectedStem entry{number, {}, {}};
    std::string extra;
    // Exactly two fields make an entry: "cats" fails the second extraction, and "cats cat x"
    // succeeds in filling extra, so both are reported.
    if (!(fields >> entry.word >> entry.stem) || (fields >> extra)) {
      list.problems.push_back("line " + std::to_string(number) + " is not \"word stem\": " + line);
      continue;
    }
    list.entries.push_back(entry);
  }
  return list;
}

std::string ListPath() { return std::string(CHMSEARCH_SOURCE_DIR) + "/tests/query/data/stems.txt"; }

TEST(StemWordList, EveryWordStemsAsListed) {
  const WordList list = ReadWordList(ListPath());
  // ADD_FAILURE does not end the test, so the well-formed entries are still stemmed.
  for (const std::string& problem : list.problems) ADD_FAILURE() << problem;
  // Without this check an empty list would leave diff empty and the test would pass.
  ASSERT_FALSE(list.entries.empty()) << "no entries in " << ListPath();

  const CPorterStemmer stemmer;
  std::string diff;
  for (const ExpectedStem& entry : list.entries) {
    const std::string actual =
        platform::Utf16ToUtf8(stemmer.Stem(platform::Utf8ToUtf16(entry.word)));
    if (actual == entry.stem) continue;
    diff += "@@ line " + std::to_string(entry.line) + " @@\n";
    diff += "-" + entry.word + " " + entry.stem + "\n";
    diff += "+" + entry.word + " " + actual + "\n";
  }
  EXPECT_TRUE(diff.empty()) << "--- " << ListPath() << "\n+++ stemmed\n" << diff;
}

}  // namespace

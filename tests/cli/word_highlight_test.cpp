// The query words the listing marks in summaries: whole words, A-Z case ignored,
// prefixes with --prefix, UTF-8 sequences never cut.
#include <gtest/gtest.h>

#include "cli/query_words.h"
#include "cli/word_highlight.h"

namespace {

using cli::ByteSpan;
using cli::FindQueryWords;
using cli::HighlightQueryWords;
using cli::QueryFromArguments;
using cli::QueryWords;

TEST(QueryWords, SplitsPhrasesAndDropsPunctuation) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> words;
  };
  // Repeated words are kept once, after A-Z are lowered: "e-mail" and "E-Mail" together give just
  // e and mail.
  const Case cases[] = {
      {{"Print"}, {"print"}},
      {{"page setup", "margins"}, {"page", "setup", "margins"}},
      {{"\"page setup\""}, {"page", "setup"}},
      {{"e-mail", "E-Mail"}, {"e", "mail"}},
      {{"Café", "naïve"}, {"café", "naïve"}},
      {{"--", "\"\""}, {}},
  };
  // front() needs at least one argument, so a new row must not leave its first list empty.
  for (const Case& c : cases) EXPECT_EQ(QueryWords(c.arguments), c.words) << c.arguments.front();
}

TEST(QueryWords, ArgumentWithSpacesBecomesAQuotedPhrase) {
  EXPECT_EQ(QueryFromArguments({"page setup", "margins"}), "\"page setup\" margins");
  // An argument that has spaces but already holds quotes passes through unchanged.
  EXPECT_EQ(QueryFromArguments({"\"page setup\" x"}), "\"page setup\" x");
  EXPECT_EQ(QueryFromArguments({"a", "b"}), "a b");
}

TEST(WordHighlight, FindsWholeWordsOrPrefixes) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    bool prefixes;
    // Byte offsets, the end being one past the last byte: in "café caf" the é takes two bytes, so
    // café is 0 to 5 and caf is 6 to 9. With prefixes on, a span covers the whole word, so print
    // marks all seven letters of printer.
    std::vector<ByteSpan> spans;
  };
  const Case cases[] = {
      {"Print the printer", {"print"}, false, {{0, 5}}},
      {"Print the printer", {"print"}, true, {{0, 5}, {10, 17}}},
      {"reprint PRINT print.", {"print"}, false, {{8, 13}, {14, 19}}},
      {"page-setup (page)", {"page", "setup"}, false, {{0, 4}, {5, 10}, {12, 16}}},
      // Bytes of a multi-byte sequence belong to the word: "café" is not "caf".
      {"café caf", {"caf"}, false, {{6, 9}}},
      {"café caf", {"caf"}, true, {{0, 5}, {6, 9}}},
      {"Café", {"café"}, false, {{0, 5}}},
      // Only A-Z change case: É is not é.
      {"CAFÉ", {"café"}, false, {}},
      {"x2 x", {"x"}, false, {{3, 4}}},
      {"", {"a"}, true, {}},
      {"nothing here", {}, true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindQueryWords(c.text, c.words, c.prefixes), c.spans) << c.text;
  }
}

TEST(WordHighlight, WrapsEachMatchInBoldRed) {
  // The first flag turns on prefixes, which is why printer is marked; the second turns on the
  // escape codes, and without it the text comes back unchanged.
  EXPECT_EQ(HighlightQueryWords("Print a printer.", {"print"}, true, true),
            "\x1b[1;31mPrint\x1b[0m a \x1b[1;31mprinter\x1b[0m.");
  EXPECT_EQ(HighlightQueryWords("Print a printer.", {"print"}, true, false), "Print a printer.");
}

}  // namespace

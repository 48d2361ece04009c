// Cutting result summaries out of body text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "topics/chm_intruder.h"

namespace {

using platform::Widen;
using Keywords = std::vector<std::u16string>;

std::u16string Summary(const std::string& text, const Keywords& keywords) {
  return CHMIntruder::BuildSummary(Widen(text), keywords, false);
}

// A line of `count` words: "w w w ... w" with the first word given.
std::string Words(const std::string& first, size_t count) {
  std::string line = first;
  for (size_t i = 1; i < count; ++i) line += " w";
  return line;
}

// A line of exactly `length` characters, five words, holding "print", not ending in ".".
std::string LineOfLength(size_t length) {
  std::string line = "print a b c ";
  line += std::string(length - line.size(), 'x');
  return line;
}

TEST(BuildSummary, WorkedExamples) {
  const Keywords keywords = {u"print", u"margin"};
  EXPECT_EQ(Summary("Page Setup\nUse this dialog to set paper size and margins.\n"
                    "Print the page margins as shown in the preview window\n",
                    keywords),
            u"Print the page margins as shown in the preview window...");
  EXPECT_EQ(Summary("Page Setup\nClick OK.\n", keywords), u"\nClick...");
}

struct LineCase {
  const char* name;
  std::string text;
  Keywords keywords;
  std::string summary;
};

TEST(BuildSummary, ChoosesTheLineWithTheMostKeywords) {
  const std::string heading = "Heading\n";
  const std::vector<LineCase> cases = {
      {"24 words are a candidate", heading + Words("print", 24) + "\n", {u"print"},
       Words("print", 24) + "..."},
      {"25 words are not", heading + Words("print", 25) + "\n", {u"print"},
       "\n" + Words("print", 24) + "..."},
      {"4 words are not", heading + "print a b c\n", {u"print"}, "\nprint a b..."},
      {"5 words are", heading + "print a b c d\n", {u"print"}, "print a b c d..."},
      {"keywords match as lower-cased substrings", heading + "See the BluePrint of it\n",
       {u"PRINT"}, "See the BluePrint of it..."},
      {"a line ending in a full stop gets two dots", heading + "Paper, ink, toner, print etc.\n",
       {u"print"}, "Paper, ink, toner, print etc..."},
      {"each keyword counts once per line",
       heading + "print print print print print\nprint and margin in one line\n",
       {u"print", u"margin"}, "print and margin in one line..."},
      {"more hits win over an earlier line",
       heading + "print one two three four\nprint margin two three four\n",
       {u"print", u"margin"}, "print margin two three four..."},
      {"with no keyword every line is passed over",
       heading + "one two three four five six\n", {}, "\none two three four five..."},
      {"an empty keyword is found in no line", heading + "one two three four five six\n",
       {u""}, "\none two three four five..."},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(Summary(c.text, c.keywords)), c.summary) << c.name;
  }
}

TEST(BuildSummary, EqualHitsPreferTheShorterLaterLine) {
  // The first line with its dots is compared with the later line without them: a
  // later line up to two characters longer still replaces it.
  const std::vector<std::pair<size_t, bool>> secondLengthReplaces = {
      {30, true}, {31, true}, {32, true}, {33, false}, {40, false}};
  const std::string first = LineOfLength(30);
  for (const auto& [length, replaces] : secondLengthReplaces) {
    const std::string second = LineOfLength(length);
    const std::string text = "Heading\n" + first + "\n" + second + "\n";
    EXPECT_EQ(platform::Utf16ToUtf8(Summary(text, {u"print"})),
              (replaces ? second : first) + "...")
        << length;
  }
}

TEST(BuildSummary, LongLineSummariesFallBackToTheOpeningText) {
  const std::vector<std::pair<size_t, size_t>> lineToSummaryLength = {
      {96, 99}, {97, 0}, {120, 0}};
  for (const auto& [lineLength, summaryLength] : lineToSummaryLength) {
    const std::string line = LineOfLength(lineLength);
    const std::u16string summary = Summary("Heading\n" + line + "\n", {u"print"});
    if (summaryLength != 0) {
      EXPECT_EQ(summary, Widen(line + "...")) << lineLength;
      EXPECT_EQ(summary.size(), summaryLength);
    } else {
      // The fallback: from the first line feed, cut back to the last space of the
      // opening 100 characters.
      EXPECT_EQ(summary, u"\nprint a b c...") << lineLength;
    }
  }
  // Ending in a full stop, 98 characters plus two dots are 100: dropped as well.
  const std::string stop = LineOfLength(97) + ".";
  EXPECT_EQ(Summary("Heading\n" + stop + "\n", {u"print"}), u"\nprint a b c...");
}

TEST(BuildSummary, FallbackCases) {
  const std::vector<LineCase> cases = {
      {"no space in the opening piece", "Heading\n" + std::string(120, 'x') + " tail\n", {}, ""},
      {"the piece is at most 100 characters",
       "Heading\n" + std::string(90, 'x') + " yyyyyyyyyyyyyyyy zzz\n", {},
       "\n" + std::string(90, 'x') + "..."},
      {"no line feed: the whole text is the piece", "alpha beta gamma", {}, "alpha beta..."},
      {"no line feed and no space below 100",
       std::string(100, 'x') + " tail", {}, ""},
      {"the heading alone leaves nothing after it", "Heading only\n", {}, ""},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(Summary(c.text, c.keywords)), c.summary) << c.name;
  }
}

TEST(UsesCharCountSummary, ExactlyFiveLanguages) {
  const std::vector<std::pair<uint32_t, bool>> cases = {
      {1028, true},  {1041, true},  {1042, true},  {1049, true},  {2052, true},
      {1033, false}, {1032, false}, {3076, false}, {4100, false}, {2049, false},
      {0x10411, false}, {0, false}, {0xFFFFFFFFu, false}, {2073, false}, {5124, false}};
  for (const auto& [lcid, expected] : cases) {
    EXPECT_EQ(CHMIntruder::UsesCharCountSummary(lcid), expected) << lcid;
  }
}

TEST(BuildCharCountSummary, CountsOnlyCharactersAboveAscii) {
  std::u16string chinese;
  for (char16_t c = 0x4E00; c < 0x4E00 + 40; ++c) chinese += c;
  const std::u16string firstTwentyFive = chinese.substr(0, 25);

  EXPECT_EQ(CHMIntruder::BuildSummary(u"\u6807\u9898\n" + chinese + u"\n", {u"print"}, true),
            firstTwentyFive + u"...");

  // ASCII between them is copied but not counted.
  std::u16string mixed;
  std::u16string expected;
  for (size_t i = 0; i < 40; ++i) {
    mixed += chinese[i];
    mixed += u" a1";
    if (i < 25) expected += chinese.substr(i, 1) + (i < 24 ? u" a1" : u"");
  }
  EXPECT_EQ(CHMIntruder::BuildCharCountSummary(u"Heading\n" + mixed), expected + u"...");
}

TEST(BuildCharCountSummary, EdgeCases) {
  struct Case {
    std::u16string text;
    std::u16string summary;
  };
  const std::vector<Case> cases = {
      // No line feed: the text from its start.
      {u"\u041f\u0440\u0438\u0432\u0435\u0442", u"\u041f\u0440\u0438\u0432\u0435\u0442..."},
      // Fewer than 25 counted characters: all of the text after the heading, line feeds
      // included.
      {u"Heading\nshort text\nmore\n", u"short text\nmore\n..."},
      {u"Heading\n", u"..."},
      // A character outside the basic plane counts once and is never split.
      {u"H\n" + std::u16string(24, u'\u4e00') + u"\U00020000\U00020001",
       std::u16string(24, u'\u4e00') + u"\U00020000..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CHMIntruder::BuildCharCountSummary(c.text), c.summary)
        << platform::Utf16ToUtf8(c.text);
  }
}

TEST(BuildCharCountSummary, EndsAfterTwoHundredCharacters) {
  const std::u16string english = u"Archived Changes\n" + std::u16string(5000, u'e') + u"\n";
  EXPECT_EQ(CHMIntruder::BuildCharCountSummary(english), std::u16string(200, u'e') + u"...");

  // Characters, not code units: a pair from outside the basic plane is one, and is
  // never split at the bound.
  const std::u16string pair = u"\U00020000";
  struct Case {
    std::u16string text;
    std::u16string summary;
  };
  const std::vector<Case> cases = {
      {u"H\n" + std::u16string(199, u'a') + pair + u"bc",
       std::u16string(199, u'a') + pair + u"..."},
      {u"H\n" + std::u16string(200, u'a') + pair, std::u16string(200, u'a') + u"..."},
      {u"H\n" + std::u16string(180, u'a') + pair + pair + std::u16string(30, u'b'),
       std::u16string(180, u'a') + pair + pair + std::u16string(18, u'b') + u"..."},
      // The 25 counted characters still end it first when they come sooner.
      {u"H\n" + std::u16string(150, u'a') + std::u16string(30, u'\u4e00'),
       std::u16string(150, u'a') + std::u16string(25, u'\u4e00') + u"..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CHMIntruder::BuildCharCountSummary(c.text), c.summary) << c.text.size();
  }
}

}  // namespace

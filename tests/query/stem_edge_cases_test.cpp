#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/porter_stemmer.h"

namespace {

struct StemCase {
  std::u16string word;
  std::u16string stem;
};

std::u16string Repeat(char16_t letter, std::size_t count) { return std::u16string(count, letter); }

// Builds a word of exactly `length` code units ending in `ending`, so the
// boundary each case sits on is stated by its length.
std::u16string WordOfLength(std::size_t length, std::u16string_view ending) {
  return Repeat(u'k', length - ending.size()) + std::u16string(ending);
}

TEST(StemEdgeCases, DegenerateWords) {
  const CPorterStemmer stemmer;
  const std::vector<StemCase> cases{
      {u"", u""},          {u"s", u""},       {u"ss", u"ss"}, {u"sses", u"sse"},
      {u"ies", u"ie"},     {u"y", u"y"},      {u"e", u"e"},   {u"ll", u"ll"},
      {u"ing", u"ing"},    {u"ying", u"ying"}, {u"bled", u"bled"},
  };
  for (const StemCase& c : cases) EXPECT_EQ(stemmer.Stem(c.word), c.stem);
}

TEST(StemEdgeCases, EndingsMatchOnlyInWordsShorterThanSeventyUnits) {
  const CPorterStemmer stemmer;
  const std::vector<StemCase> cases{
      {WordOfLength(69, u"walking"), WordOfLength(66, u"walk")},
      {WordOfLength(70, u"walking"), WordOfLength(70, u"walking")},
      {WordOfLength(69, u"relational"), WordOfLength(64, u"relat")},
      {WordOfLength(70, u"relational"), WordOfLength(70, u"relational")},
      // The plural s, final e and final ll are letter tests, not endings.
      {WordOfLength(70, u"walks"), WordOfLength(69, u"walk")},
      {WordOfLength(70, u"probate"), WordOfLength(69, u"probat")},
      {WordOfLength(70, u"controll"), WordOfLength(69, u"control")},
      // Losing the s brings the word under the limit for the later steps.
      {WordOfLength(70, u"walkings"), WordOfLength(66, u"walk")},
      {WordOfLength(71, u"walkings"), WordOfLength(70, u"walking")},
      {WordOfLength(500, u"walkings"), WordOfLength(499, u"walking")},
  };
  for (const StemCase& c : cases) {
    EXPECT_EQ(stemmer.Stem(c.word), c.stem) << "word of " << c.word.size() << " units";
  }
}

TEST(StemEdgeCases, CodeUnitsOutsideTheLatinLettersPassThrough) {
  const CPorterStemmer stemmer;
  const std::vector<StemCase> cases{
      {u"\u65E5\u672C\u8A9E", u"\u65E5\u672C\u8A9E"},
      {u"\u65E5\u672C\u8A9Es", u"\u65E5\u672C\u8A9E"},
      // A lone surrogate and a pair are code units like any other.
      {std::u16string(1, char16_t{0xD800}), std::u16string(1, char16_t{0xD800})},
      {u"\U0001F600s", u"\U0001F600"},
      {std::u16string(u"run\0ning", 8), std::u16string(u"run\0n", 5)},
      {u"12345ing", u"12345ing"},
  };
  for (const StemCase& c : cases) EXPECT_EQ(stemmer.Stem(c.word), c.stem);
}

TEST(StemEdgeCases, StemIsNeverLongerThanTheWord) {
  const CPorterStemmer stemmer;
  for (const std::u16string word :
       {u"conflated", u"troubled", u"sized", u"filing", u"valenci", u"digitiser",
        u"conformabli", u"vileli", u"hopefulness", u"ats", u"bling"}) {
    EXPECT_LE(stemmer.Stem(word).size(), word.size()) << "word length " << word.size();
  }
}

}  // namespace

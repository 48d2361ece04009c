#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "query/char_folder.h"

namespace {

constexpr uint32_t kEnglish = 0x0409;
constexpr uint32_t kGerman = 0x0407;
constexpr uint32_t kFrench = 0x040C;
constexpr uint32_t kTurkish = 0x041F;
constexpr uint32_t kCzech = 0x0405;
constexpr uint32_t kBulgarian = 0x0402;
constexpr uint32_t kRussian = 0x0419;
constexpr uint32_t kGreek = 0x0408;
constexpr uint32_t kChinesePrc = 0x0804;
constexpr uint32_t kChineseTaiwan = 0x0404;
constexpr uint32_t kJapanese = 0x0411;
constexpr uint32_t kKorean = 0x0412;

struct FoldCase {
  uint32_t lcid;
  std::u16string input;
  std::u16string expected;
};

// Every row of the folding table (the ends of each run included), the worked
// examples, the language rules and what must stay unchanged.
const std::vector<FoldCase> kFoldCases{
    // Folding table, row by row. The multiplication and division signs sit
    // inside the o runs.
    {kEnglish, u"\u00C0\u00C5\u00E0\u00E5", u"aaaa"},
    {kEnglish, u"\u00C8\u00CB\u00E8\u00EB", u"eeee"},
    {kEnglish, u"\u00CC\u00CF\u00EC\u00EF\u011A\u011B", u"iiiiii"},
    {kEnglish, u"\u00D2\u00D7\u00D8\u00F0\u00F2\u00F7\u00F8\u0150\u0151\u0158\u0159", u"ooooooooooo"},
    {kEnglish, u"\u00D9\u00DC\u00F9\u00FC\u016E\u0171", u"uuuuuu"},
    {kEnglish, u"\u009F\u00DD\u00FD\u00FF\u0178\u0131", u"yyyyyy"},
    {kEnglish, u"\u00C6\u00E6\u0106\u0107", u"aeaeaeae"},
    {kEnglish, u"\u00D1\u00F1\u0143\u0144", u"nnnn"},
    {kEnglish, u"\u00D0", u"d"},
    {kEnglish, u"\u00DF", u"ss"},
    {kEnglish, u"\u00FE\u015E\u015F", u"\u00FE\u00FE\u00FE"},
    {kEnglish, u"\u00DE", u"\u00DE"},
    {kEnglish, u"\u0152\u0153", u"cece"},
    {kEnglish, u"\u008A\u009A\u0160\u0161", u"ssss"},
    {kEnglish, u"\u017B\u017C", u"zz"},
    {kEnglish, u"a\u008Eb\u009Ec", u"a b c"},
    {kEnglish, u"\u00C7\u00E7\u0112\u0115\u0118", u"ccccc"},

    // Western languages.
    {kEnglish, u"\u00FCber", u"uber"},
    {kEnglish, u"na\u00EFve", u"naive"},
    {kEnglish, u"caf\u00E9", u"cafe"},
    {kGerman, u"stra\u00DFe", u"strasse"},
    {kGerman, u"\u00C4rger", u"arger"},
    {kFrench, u"\u0153uvre", u"ceuvre"},
    {kFrench, u"gar\u00E7on", u"garcon"},
    {kTurkish, u"\u015Feker", u"\u00FEeker"},
    {kTurkish, u"\u0131s\u0131k", u"ysyk"},
    // Unknown and zero identifiers fold like any Western language.
    {0, u"caf\u00E9", u"cafe"},
    {0xFFFFFFFF, u"caf\u00E9", u"cafe"},
    // Folding leaves spaces in place; trimming is the caller's.
    {kEnglish, u"\u008Ecaf\u00E9\u009E", u" cafe "},
    {kEnglish, u" caf\u00E9 ", u" cafe "},

    // Characters outside the table: č ď ğ ł ť, the neighbours of short runs
    // (Ű ů Ž ž İ đ ę), Latin-1 signs, and other scripts under a Western language.
    {kCzech, u"\u010D\u010F\u011F\u0142\u0165", u"\u010D\u010F\u011F\u0142\u0165"},
    {kCzech, u"\u0170\u016F\u017D\u017E\u0130\u0111\u0119", u"\u0170\u016F\u017D\u017E\u0130\u0111\u0119"},
    {kEnglish, u"\u00A0\u00BF\u00B5", u"\u00A0\u00BF\u00B5"},
    {kEnglish, u"\u4E2D\u6587", u"\u4E2D\u6587"},
    {kEnglish, u"\u043C\u0438\u0440", u"\u043C\u0438\u0440"},
    {kEnglish, u"\u03B1\u03B2\u03B3", u"\u03B1\u03B2\u03B3"},

    // Russian.
    {kRussian, u"\u043C\u0438\u0440", u"ieo"},                // мир
    {kRussian, u"\u043D\u043E\u0447\u044C", u"ii"},           // ночь: ends at ч
    {kRussian, u"\u044E\u043B\u0430", u"\u044Eea"},           // юла: ю stays
    {kRussian, u"\u0447", u""},
    // Р to Я give the same values as а to п, and Ё reads as 0xC1.
    {kRussian, u"\u041C\u0418\u0420", u"iea"},                // МИР
    {kRussian, u"\u0401", u"a"},
    // Only the lower-case letters have rules; Ю and Ч go through the table.
    {kRussian, u"\u042E\u0427", u"ic"},
    // A lookup value without a row leaves the original character.
    {kRussian, u"\u0438\u0301", u"e\u0301"},
    // Lookup values in the C1 range find the s and space rows.
    {kRussian, u"a\u030Ab\u030Ec", u"asb c"},
    // The Greek rules do not apply: χ is folded, not an end of the word.
    {kRussian, u"\u03C7a", u"oa"},
    {kRussian, u"caf\u00E9", u"cafe"},

    // Bulgarian Cyrillic is left alone; its Latin letters still fold.
    {kBulgarian, u"\u043C\u0438\u0440", u"\u043C\u0438\u0440"},
    {kBulgarian, u"\u043D\u043E\u0447\u044C", u"\u043D\u043E\u0447\u044C"},
    {kBulgarian, u"\u044E\u043B\u0430", u"\u044E\u043B\u0430"},
    {kBulgarian, u"caf\u00E9", u"cafe"},

    // Greek.
    {kGreek, u"\u03B1\u03B2\u03B3", u"aaa"},                  // αβγ
    {kGreek, u"\u03C7\u03B1\u03B9\u03C1\u03B5", u""},         // word starting with χ
    {kGreek, u"\u03A7\u03B1", u""},                           // Χ ends the word too
    {kGreek, u"\u03B1\u03C7\u03B1", u"a"},
    // ή and ώ stay themselves although the table has a row for their values.
    {kGreek, u"\u03AE\u03CE", u"\u03AE\u03CE"},
    {kGreek, u"\u0391\u03A9\u03C9\u0386", u"auuo"},           // Α Ω ω Ά
    // The Russian rules do not apply: ч is folded and ю goes through the table.
    {kGreek, u"\u043D\u043E\u0447\u044C", u"iiou"},
    {kGreek, u"\u044E", u"\u00FE"},

    // Chinese, Japanese and Korean: nothing is folded.
    {kChinesePrc, u"caf\u00E9", u"caf\u00E9"},
    {kChineseTaiwan, u"stra\u00DFe\u008E", u"stra\u00DFe\u008E"},
    {kJapanese, u"\u043D\u043E\u0447\u044C", u"\u043D\u043E\u0447\u044C"},
    {kKorean, u"\u03C7\u03B1", u"\u03C7\u03B1"},
    {kChinesePrc, u"\u4E2D\u6587", u"\u4E2D\u6587"},

    // Surrogates, paired or not, are no table characters in any language.
    {kEnglish, u"\U0001F600", u"\U0001F600"},
    {kEnglish, u"caf\u00E9\U0001F600", u"cafe\U0001F600"},
    {kRussian, u"\u0430\U0001F600\u0430", u"a\U0001F600a"},
    {kGreek, u"\u03B1\U0001F600", u"a\U0001F600"},
    {kChinesePrc, u"\U0001F600", u"\U0001F600"},
    {kEnglish, u"\xD800x\xDFFF", u"\xD800x\xDFFF"},
    {kRussian, u"\xDBFF\xDC00", u"\xDBFF\xDC00"},

    // The empty word.
    {kEnglish, u"", u""},
    {kRussian, u"", u""},
    {kGreek, u"", u""},
    {kKorean, u"", u""},
};

TEST(CharFolder, FoldsEachCaseOfTheTable) {
  for (const FoldCase& c : kFoldCases) {
    SCOPED_TRACE(testing::Message() << "lcid 0x" << std::hex << c.lcid << " input «"
                                    << platform::Utf16ToUtf8(c.input) << "»");
    EXPECT_EQ(CCharFolder(c.lcid).Fold(c.input), c.expected);
  }
}

TEST(CharFolder, TrimmingTheFoldedWordKeepsInnerSpaces) {
  EXPECT_EQ(platform::Trim(CCharFolder(kEnglish).Fold(u"\u008Ea\u009Eb\u008E")), u"a b");
}

TEST(CharFolder, SurrogatePairSurvivesAsTwoCodeUnits) {
  const std::u16string folded = CCharFolder(kRussian).Fold(u"\U0001F600");
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_EQ(folded[0], u'\xD83D');
  EXPECT_EQ(folded[1], u'\xDE00');
}

TEST(CharFolder, AsciiIsNeverChanged) {
  std::u16string ascii;
  for (char16_t c = 1; c < 0x80; ++c) ascii += c;
  for (const uint32_t lcid : {kEnglish, kRussian, kGreek, kBulgarian, kChinesePrc}) {
    EXPECT_EQ(CCharFolder(lcid).Fold(ascii), ascii) << "lcid 0x" << std::hex << lcid;
  }
}

// The table holds 98 characters; nothing else in the whole BMP may change.
TEST(CharFolder, WesternFoldingChangesExactlyTheTableCharacters) {
  const CCharFolder folder(kEnglish);
  int changed = 0;
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const std::u16string single(1, static_cast<char16_t>(code));
    if (folder.Fold(single) != single) ++changed;
  }
  // U+00FE and U+00DE map to themselves and so do not count as changed.
  EXPECT_EQ(changed, 96);
}

TEST(CharFolder, FoldCharacterReportsEachKindOfDecision) {
  using Action = CCharFolder::FOLD_RESULT::Action;
  const CCharFolder greek(kGreek);
  EXPECT_EQ(greek.FoldCharacter(u'\u03C7').action, Action::kEndWord);
  EXPECT_EQ(greek.FoldCharacter(u'\u03AE').action, Action::kKeep);
  EXPECT_EQ(greek.FoldCharacter(u'x').action, Action::kKeep);

  const CCharFolder::FOLD_RESULT sharpS = CCharFolder(kGerman).FoldCharacter(u'\u00DF');
  EXPECT_EQ(sharpS.action, Action::kReplace);
  EXPECT_EQ(sharpS.replacement, u"ss");

  const CCharFolder::FOLD_RESULT thorn = CCharFolder(kEnglish).FoldCharacter(u'\u00FE');
  EXPECT_EQ(thorn.action, Action::kReplace);
  EXPECT_EQ(thorn.replacement, u"\u00FE");
}

TEST(CharFolder, LookupValuesOfGreekAndCyrillicLetters) {
  struct LookupCase {
    char16_t character;
    char16_t value;
  };
  const std::vector<LookupCase> cases{
      {u'\u0430', 0xE0}, {u'\u043F', 0xEF}, {u'\u0440', 0xF0}, {u'\u044F', 0xFF},
      {u'\u0410', 0xC0}, {u'\u041F', 0xCF}, {u'\u0391', 0xC1}, {u'\u03A9', 0xD9},
      {u'\u03B1', 0xE1}, {u'\u03C9', 0xF9}, {u'\u0386', 0xF6}, {u'\u0420', 0xE0},
      {u'\u042F', 0xEF}, {u'\u0401', 0xC1}, {u'\u0300', 0x80}, {u'\u04FF', 0xFF},
      // Outside U+0300 to U+04FF the character is its own lookup value.
      {u'\u02FF', 0x02FF}, {u'\u0500', 0x0500}, {u'a', u'a'},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(CCharFolder::GreekCyrillicLookupValue(c.character), c.value)
        << "U+" << std::hex << static_cast<int>(c.character);
  }
}

TEST(CharFolder, OnlyTheFourEastAsianIdentifiersFoldNothing) {
  for (const uint32_t lcid : {kChinesePrc, kChineseTaiwan, kJapanese, kKorean}) {
    EXPECT_TRUE(CCharFolder::IsUnfoldedLanguage(lcid));
  }
  // Other Chinese locales (Hong Kong, Singapore) are keyed out by exact value.
  for (const uint32_t lcid : {kEnglish, kRussian, kGreek, 0x0C04u, 0x1004u, 0x0004u}) {
    EXPECT_FALSE(CCharFolder::IsUnfoldedLanguage(lcid));
  }
}

}  // namespace

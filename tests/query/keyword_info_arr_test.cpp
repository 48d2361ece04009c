/*
 * Checks how a search query becomes keyword records, first end to end through Parse and then stage
 * by stage. NormalizePunctuation and SpaceCjkText reshape the text, Tokenize cuts it into words
 * and quoted phrases, and ExpandPhrases turns members of several words into one record per word.
 * Most results are compared as one string of word/group/phrase items. The language identifier
 * decides which letters count as punctuation and whether wide characters stand alone. The arrays
 * are built with a null first argument, so no word lists take part.
 */
#include "query/keyword_info_arr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyword_dump.h"
#include "platform/system_locale.h"
#include "platform/wide_string.h"

namespace {

using query_testing::DumpKeywords;

constexpr uint32_t kEnglish = 1033;
constexpr uint32_t kChineseChina = 0x0804;
constexpr uint32_t kChineseTaiwan = 0x0404;
// Chinese too, but not one of the four locales whose text is split character by character; the
// tests use it to show that the whole identifier counts.
constexpr uint32_t kChineseHongKong = 0x0C04;
constexpr uint32_t kJapanese = 0x0411;
constexpr uint32_t kKorean = 0x0412;
constexpr uint32_t kGreek = 0x0408;
constexpr uint32_t kRussian = 0x0419;
constexpr uint32_t kStopWordsAndSynonyms = 0x18;

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// The brackets keep token borders visible: a phrase holds spaces itself, so [page setup] and
// [page][setup] must not look alike.
std::string JoinTokens(const std::vector<std::u16string>& tokens) {
  std::string joined;
  for (const std::u16string& token : tokens) joined += "[" + Utf8(token) + "]";
  return joined;
}

struct ParseCase {
  std::u16string query;
  uint32_t lcid;
  std::string dump;  // empty: no records
  // Highest group number in the records, or -1 when there are none.
  int32_t lastGroup;
  bool parses = true;
};

// Each token, word or phrase, takes the next group number. The phrase code is -1 for a single
// word, otherwise 100 times the index of the phrase plus the position of the word. In the query
// with four quoted parts, "five six seven" is the second real phrase, so its words carry 100, 101
// and 102 in group 3; the quoted "one" used up no phrase index.
TEST(KeywordInfoArrParse, QueriesGiveTheirRecords) {
  const std::vector<ParseCase> cases = {
      // A quoted phrase, a hyphen as punctuation, lower-casing.
      {u"Print \"Page Setup\" -margins", kEnglish, "print/0/-1 page/1/0 setup/1/1 margins/2/-1", 2},
      {u"word", kEnglish, "word/0/-1", 0},
      {u"  several   spaces  between ", kEnglish, "several/0/-1 spaces/1/-1 between/2/-1", 2},
      // The last of an odd number of quotes is a space.
      {u"\"a b\" \"c d", kEnglish, "a/0/0 b/0/1 c/1/-1 d/2/-1", 2},
      {u"\"only one", kEnglish, "only/0/-1 one/1/-1", 1},
      // Punctuation separates words; apostrophe and plus do not.
      {u"a.b", kEnglish, "a/0/-1 b/1/-1", 1},
      {u"a-b", kEnglish, "a/0/-1 b/1/-1", 1},
      {u"tcp/ip", kEnglish, "tcp/0/-1 ip/1/-1", 1},
      {u"o'clock", kEnglish, "o'clock/0/-1", 0},
      {u"x+y", kEnglish, "x+y/0/-1", 0},
      {u"a,b:c;d?e!f(g)h%i\u00AEj\u2011k", kEnglish,
       "a/0/-1 b/1/-1 c/2/-1 d/3/-1 e/4/-1 f/5/-1 g/6/-1 h/7/-1 i/8/-1 j/9/-1 k/10/-1", 10},
      {u"[a]_b{c}", kEnglish, "[a]_b{c}/0/-1", 0},
      // Only A-Z are lower-cased.
      {u"\u00C4RGER Stra\u00DFE", kEnglish, "\u00C4rger/0/-1 stra\u00DFe/1/-1", 1},
      // Other white space stays inside a word.
      {u"tab\tinside", kEnglish, "tab\tinside/0/-1", 0},
      // Letters glued to a quoted part join; at the end the word comes first.
      {u"ab\"cd\"ef", kEnglish, "cd/0/-1 abef/1/-1", 1},
      {u"ab\"cd\"", kEnglish, "ab/0/-1 cd/1/-1", 1},
      // Phrases count across the query; a quoted single word is a plain word.
      {u"\"one\" \"two three\" four \"five six seven\"", kEnglish,
       "one/0/-1 two/1/0 three/1/1 four/2/-1 five/3/100 six/3/101 seven/3/102", 3},
      {u"\"a.b\"", kEnglish, "a/0/0 b/0/1", 0},
      // CJK locales take every non-ASCII character as a word.
      {u"\u4E2D\u6587", kChineseChina, "\u4E2D/0/-1 \u6587/1/-1", 1},
      {u"\"\u4E2D\u6587\"", kChineseChina, "\u4E2D/0/0 \u6587/0/1", 0},
      {u"ab\u4E2Dcd", kChineseChina, "ab\u4E2D/0/-1 cd/1/-1", 1},
      {u"\u4E2D\u6587", kChineseTaiwan, "\u4E2D/0/-1 \u6587/1/-1", 1},
      {u"\u65E5\u672C", kJapanese, "\u65E5/0/-1 \u672C/1/-1", 1},
      {u"\uD55C\uAE00", kKorean, "\uD55C/0/-1 \uAE00/1/-1", 1},
      {u"\u4E2D\u6587", kChineseHongKong, "\u4E2D\u6587/0/-1", 0},
      {u"\u4E2D\u6587", kEnglish, "\u4E2D\u6587/0/-1", 0},
      // Language-specific punctuation letters.
      {u"a\u0447b", kRussian, "a/0/-1 b/1/-1", 1},
      {u"a\u0447b", kEnglish, "a\u0447b/0/-1", 0},
      {u"a\u03C7b\u03A7c", kGreek, "a/0/-1 b/1/-1 c/2/-1", 2},
      {u"a\u03C7b", kRussian, "a\u03C7b/0/-1", 0},
      // No token at all.
      {u"", kEnglish, "", -1, false},
      {u"    ", kEnglish, "", -1, false},
      {u".,;-", kEnglish, "", -1, false},
      {u"\"\"", kEnglish, "", -1, false},
      {u"\"", kEnglish, "", -1, false},
      {u"\" . \"", kEnglish, "", -1, false},
  };
  for (const ParseCase& test : cases) {
    SCOPED_TRACE(Utf8(test.query));
    CSQKeywordInfoArr keywords(nullptr, test.lcid, 0);
    EXPECT_EQ(keywords.Parse(test.query), test.parses);
    EXPECT_EQ(DumpKeywords(keywords), test.dump);
    EXPECT_EQ(keywords.GetLastGroup(), test.lastGroup);
    // The text is kept as typed, before lower-casing and punctuation, and also when Parse finds no
    // token.
    EXPECT_EQ(keywords.GetQueryText(), test.query);
  }
}

TEST(KeywordInfoArrParse, RecordsKeepTheirInvariants) {
  CSQKeywordInfoArr keywords(nullptr, kChineseChina, 0);
  // Mixes double spaces, wide characters inside and outside quotes, a tab and stray hyphens, so
  // that each stage has something to clean up.
  ASSERT_TRUE(keywords.Parse(u"\"x  y\" \u4E2D\u6587 \"a\tb c\" -d- \"\u4E2D \u6587\" e"));
  int32_t previousGroup = 0;
  for (int32_t i = 0; i < keywords.GetCount(); ++i) {
    int32_t group = -1;
    int32_t phrase = -1;
    ASSERT_TRUE(keywords.GetKeywordInfo(i, group, phrase));
    // Groups may repeat, for the words of a phrase, but never go down. Starting from 0 also rules
    // out a negative first group.
    EXPECT_GE(group, previousGroup);
    EXPECT_LE(group, keywords.GetLastGroup());
    const std::u16string word = keywords.GetWord(i);
    EXPECT_FALSE(word.empty());
    // A space left in a word would mean that a phrase was not split into its records.
    EXPECT_EQ(word.find(u' '), std::u16string::npos);
    previousGroup = group;
  }
}

// A phrase has only the codes from 100 times its index up to 99 more. Word number 101 of the first
// phrase would get code 100, which belongs to the first word of the next phrase, so words beyond
// the hundredth are dropped. That leaves 100 + 2 = 102 records out of 107 words.
TEST(KeywordInfoArrParse, LongPhraseKeepsItsFirstHundredWords) {
  std::u16string phrase;
  for (int i = 0; i < 105; ++i) phrase += u"w" + platform::Utf8ToUtf16(std::to_string(i)) + u" ";
  CSQKeywordInfoArr keywords(nullptr, kEnglish, 0);
  ASSERT_TRUE(keywords.Parse(u"\"" + phrase + u"\" \"next one\""));
  ASSERT_EQ(keywords.GetCount(), 102);
  int32_t group = -1;
  int32_t code = -1;
  // Index 99 is the last word kept from the long phrase; w100 to w104 are gone.
  ASSERT_TRUE(keywords.GetKeywordInfo(99, group, code));
  EXPECT_EQ(keywords.GetWord(99), u"w99");
  EXPECT_EQ(group, 0);
  EXPECT_EQ(code, 99);
  // The next phrase starts at its own index, not where the long one spilled over.
  ASSERT_TRUE(keywords.GetKeywordInfo(100, group, code));
  EXPECT_EQ(keywords.GetWord(100), u"next");
  EXPECT_EQ(group, 1);
  EXPECT_EQ(code, 100);
}

TEST(KeywordInfoArrAccess, IndexOutsideTheRecords) {
  CSQKeywordInfoArr keywords(nullptr, kEnglish, 0);
  ASSERT_TRUE(keywords.Parse(u"one two"));
  EXPECT_EQ(keywords.GetWord(1), u"two");
  // The two accessors treat a bad index differently: GetWord throws, GetKeywordInfo returns false.
  EXPECT_THROW(keywords.GetWord(2), std::invalid_argument);
  EXPECT_THROW(keywords.GetWord(-1), std::invalid_argument);
  // Values no record here would give, to show that a failed call leaves both outputs untouched.
  int32_t group = 7;
  int32_t phrase = 8;
  EXPECT_FALSE(keywords.GetKeywordInfo(2, group, phrase));
  EXPECT_FALSE(keywords.GetKeywordInfo(-1, group, phrase));
  EXPECT_EQ(group, 7);
  EXPECT_EQ(phrase, 8);
}

TEST(KeywordInfoArrAccess, FlagsAreStoredAndListsNeedAHandler) {
  // The flags are stored as given, but with no handler there is no list to look in: "the" is no
  // stop word and keeps its record.
  CSQKeywordInfoArr keywords(nullptr, kEnglish, 0x1F);
  EXPECT_EQ(keywords.GetFlags(), 0x1Fu);
  EXPECT_FALSE(keywords.IsStopWord(u"the"));
  ASSERT_TRUE(keywords.Parse(u"the web page"));
  EXPECT_EQ(DumpKeywords(keywords), "the/0/-1 web/1/-1 page/2/-1");
}

TEST(KeywordInfoArrAccess, FreshArrayIsEmpty) {
  // Flags alone create nothing; until the first Parse there is no record, and the last group is
  // -1, not 0.
  const CSQKeywordInfoArr keywords(nullptr, kEnglish, kStopWordsAndSynonyms);
  EXPECT_EQ(keywords.GetCount(), 0);
  EXPECT_EQ(keywords.GetLastGroup(), -1);
  EXPECT_TRUE(keywords.GetQueryText().empty());
}

// Restores one environment variable when the test ends.
class ScopedEnvironment {
 public:
  // The old value is copied before setenv can overwrite it. The name is kept as a bare pointer, so
  // it must outlive the object, as a string literal does.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    // An empty optional means the variable did not exist, which is not the same as an empty value,
    // so it is removed.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly over a value set in between.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KeywordInfoArrAccess, LanguageZeroMeansTheSystemLanguage) {
  // LC_ALL is set because it outranks LC_CTYPE and LANG, whatever the machine running the test has
  // in them. It must be in place before the array is built with language 0.
  const ScopedEnvironment locale("LC_ALL", "zh_CN.UTF-8");
  ASSERT_EQ(platform::SystemDefaultLcid(), kChineseChina);
  CSQKeywordInfoArr keywords(nullptr, 0, 0);
  ASSERT_TRUE(keywords.Parse(u"\u4E2D\u6587"));
  // Two records show that the Chinese rules were applied; under English the same text would be one
  // word.
  EXPECT_EQ(DumpKeywords(keywords), "\u4E2D/0/-1 \u6587/1/-1");
}

struct TextCase {
  std::u16string input;
  uint32_t lcid;
  std::u16string expected;
};

// A run of punctuation and spaces shrinks to one space, so the three characters between a and b in
// "a - b" leave a single one. Tabs are neither punctuation nor spaces here and stay doubled.
// Quotes survive too, since phrases are still to be recognised by them.
TEST(KeywordInfoArrNormalize, PunctuationBecomesSingleSpaces) {
  const std::vector<TextCase> cases = {
      {u"a.b", kEnglish, u"a b"},
      {u" a..b ", kEnglish, u" a b "},  // not trimmed
      {u"a - b", kEnglish, u"a b"},
      {u"(50%)", kEnglish, u" 50 "},
      {u"Trade\u00AEmark non\u2011breaking", kEnglish, u"Trade mark non breaking"},
      {u"it's \"x+y\" [z] a_b 42", kEnglish, u"it's \"x+y\" [z] a_b 42"},
      {u"\u03C7\u03A7\u0447", kEnglish, u"\u03C7\u03A7\u0447"},
      {u"a\u03C7\u03A7b\u0447", kGreek, u"a b\u0447"},
      {u"\u03C7a\u0447\u0447b", kRussian, u"\u03C7a b"},
      {u"a\t\tb", kEnglish, u"a\t\tb"},
  };
  for (const TextCase& test : cases) {
    SCOPED_TRACE(Utf8(test.input));
    EXPECT_EQ(CSQKeywordInfoArr::NormalizePunctuation(test.input, test.lcid), test.expected);
    // The member form takes the language from the object and must agree with the static form.
    const CSQKeywordInfoArr keywords(nullptr, test.lcid, 0);
    EXPECT_EQ(keywords.NormalizePunctuation(test.input), test.expected);
  }
}

// The space goes behind the wide character, not before it, so letters in front stay attached:
// ab中cd becomes "ab中 cd". Every non-ASCII character counts as wide, even é under Japanese. In
// these locales the text is also trimmed and its runs of spaces shortened.
TEST(KeywordInfoArrNormalize, CjkTextGetsASpaceAfterEveryWideCharacter) {
  const std::vector<TextCase> cases = {
      {u"\u4E2D\u6587", kChineseChina, u"\u4E2D \u6587"},
      {u"ab\u4E2Dcd", kChineseChina, u"ab\u4E2D cd"},
      {u"  \u4E2D  x  ", kChineseChina, u"\u4E2D x"},
      {u"caf\u00E9s", kJapanese, u"caf\u00E9 s"},
      {u"\uD55C\uAE00", kKorean, u"\uD55C \uAE00"},
      {u"\u4E2D\u6587", kChineseTaiwan, u"\u4E2D \u6587"},
      // A character outside the basic plane keeps its two halves together.
      {u"\U00020000\u4E2D", kChineseChina, u"\U00020000 \u4E2D"},
      // Other locales, Chinese ones included, are left alone (not even trimmed).
      {u" \u4E2D\u6587 ", kChineseHongKong, u" \u4E2D\u6587 "},
      {u" \u4E2D\u6587 ", kEnglish, u" \u4E2D\u6587 "},
      {u"", kChineseChina, u""},
  };
  for (const TextCase& test : cases) {
    SCOPED_TRACE(Utf8(test.input));
    std::u16string text = test.input;
    CSQKeywordInfoArr::SpaceCjkText(text, test.lcid);
    EXPECT_EQ(text, test.expected);
    // The first call changed the text in place, so the member form needs the input afresh;
    // otherwise it would only see text already spaced.
    text = test.input;
    const CSQKeywordInfoArr keywords(nullptr, test.lcid, 0);
    keywords.SpaceCjkText(text);
    EXPECT_EQ(text, test.expected);
  }
}

struct TokenizeCase {
  std::u16string text;
  std::string tokens;
};

// A phrase comes out as one token with single spaces inside. A word interrupted by quotes is still
// open when the phrase closes, which is why ab"cd"ef yields cd before abef.
TEST(KeywordInfoArrTokenize, TextGivesWordsAndPhrases) {
  const std::vector<TokenizeCase> cases = {
      {u"Print \"Page Setup\" -margins", "[print][page setup][margins]"},
      {u"\"  spaced   out  \"", "[spaced out]"},
      {u"\"a b\" \"c d", "[a b][c][d]"},
      {u"ab\"cd\"ef", "[cd][abef]"},
      {u"ab\"cd\"", "[ab][cd]"},
      {u"\"cd\"ab", "[cd][ab]"},
      {u"a\"\"b", "[ab]"},
      // Nothing outside the quotes between them: the two parts are one phrase.
      {u"\"x\"\"y\"", "[xy]"},
      {u"", ""},
      {u" - ", ""},
  };
  for (const TokenizeCase& test : cases) {
    SCOPED_TRACE(Utf8(test.text));
    std::vector<std::u16string> tokens;
    // With an empty vector to start from, the result is true exactly when some token was found.
    EXPECT_EQ(CSQKeywordInfoArr::Tokenize(test.text, kEnglish, tokens), !test.tokens.empty());
    EXPECT_EQ(JoinTokens(tokens), test.tokens);
  }
}

TEST(KeywordInfoArrTokenize, AppendsToTheOutput) {
  const CSQKeywordInfoArr keywords(nullptr, kEnglish, 0);
  std::vector<std::u16string> tokens = {u"kept"};
  // The result tells whether the vector holds anything, not whether this call added to it: blank
  // text still gives true because "kept" is there.
  EXPECT_TRUE(keywords.Tokenize(u"   ", tokens));
  EXPECT_TRUE(keywords.Tokenize(u"more", tokens));
  EXPECT_EQ(JoinTokens(tokens), "[kept][more]");
}

TEST(KeywordInfoArrExpand, MembersBecomeWordsOrPhrases) {
  CSQKeywordInfoArr keywords(nullptr, kEnglish, 0);
  // The members arrive with phrase code -1 and keep their group. Only a member of several words
  // gets codes, and "alone" uses no phrase index, so "two words" starts at 0. The last member has
  // index 2 and its words run from 200 to 202.
  std::vector<CSQKeywordInfoArr::KEYWORD_INFO> members = {
      {u"alone", 0, -1}, {u"two words", 0, -1}, {u"-", 1, -1}, {u"three word phrase", 2, -1}};
  keywords.ExpandPhrases(members);
  // The member without any word still uses up phrase index 1.
  EXPECT_EQ(DumpKeywords(keywords), "alone/0/-1 two/0/0 words/0/1 three/2/200 word/2/201 phrase/2/202");
}

}  // namespace

/*
 * Checks how a synonym list file becomes stop words and synonym groups, and how a parsed query is
 * expanded through them. ListFile wraps list data in file text, the byte helpers encode it, and
 * Load reads it back from a temporary directory. Answers are flattened to strings by SynonymsOf
 * and ParsedDump so that a whole result is compared at once. Fixture tests start with a new, empty
 * handler, and tests that try several files make one per file. The tests that add groups by hand
 * must call LinkGroups before they ask for synonyms.
 */
#include "query/syn_stop_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyword_dump.h"
#include "list_file_bytes.h"
#include "platform/unicode_text_file.h"
#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"
#include "support/temp_dir.h"

namespace {

using query_testing::DumpKeywords;
using query_testing::Utf16Le;
using query_testing::Utf8WithBom;
using query_testing::WithCrLf;

// Passed to Load as the language, but the <lcid> in the file decides what GetLcid returns: a file
// with 1031 gives 1031, and one with "abc" gives 0, not 1033.
constexpr uint32_t kEnglish = 1033;
constexpr uint32_t kFlagSynonyms = 0x08;
constexpr uint32_t kFlagStopWords = 0x10;
constexpr uint32_t kBothLists = kFlagSynonyms | kFlagStopWords;

// The lcid goes in as text, not as a number, so a test can write " 2052 ", "abc" or nothing at all
// between the tags.
std::string ListFile(const std::string& lcid, const std::string& listData) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<synonym-list>\n  <lcid>" + lcid +
         "</lcid>\n  <list-data>\n" + listData + "\n  </list-data>\n</synonym-list>\n";
}

// Several tests depend on the details here: "shared" is in two groups, "car" is alone in its
// group, "web page" is a phrase that shares its first letters with "website", and two words carry
// blanks that are trimmed for synonyms but kept for stop words.
const std::string kStandardLists =
    "    <stop-words><word>the</word><word>of</word><word> a </word></stop-words>\n"
    "    <syn><word>site</word><word>web page</word></syn>\n"
    "    <syn><word>e-mail</word><word>mail</word></syn>\n"
    "    <syn><word>car</word></syn>\n"
    "    <syn><word>print</word><word>shared</word></syn>\n"
    "    <syn><word>shared</word><word>common</word></syn>\n"
    "    <syn>\n      <word> padded </word>\n      <word>Trimmed</word>\n    </syn>\n"
    "    <syn><word>website</word><word>homepage</word></syn>\n"
    "    <syn><word>one</word><word>two</word><word>three</word><word>four</word></syn>\n"
    "    <syn><word>Stra\u00DFe</word><word>road</word></syn>";

// The brackets make blanks and empty words visible: " e mail " and "" come out as "[ e mail ][]".
std::string Join(const std::vector<std::u16string>& words) {
  std::string joined;
  for (const std::u16string& word : words) joined += "[" + platform::Utf16ToUtf8(word) + "]";
  return joined;
}

// "none" stands for a false return, which an empty string could not be told apart from a true
// return with no words.
std::string SynonymsOf(const CSynStopHandler& handler, const std::u16string& word) {
  std::vector<std::u16string> words;
  if (!handler.GetSynonyms(word, words)) return "none";
  return Join(words);
}

class SynStopHandlerTest : public ::testing::Test {
 protected:
  // Loads `bytes` as the list file; the handler stays valid for the test.
  bool LoadBytes(const std::string& bytes, uint32_t lcid = kEnglish) {
    return handler.Load(lcid, dir.Write("Resources/synonyms.xml", bytes).string());
  }
  // The byte order mark is needed: UTF-8 without it is rejected with kNoListStart.
  bool LoadLists(const std::string& lcid, const std::string& listData) {
    return LoadBytes(Utf8WithBom(ListFile(lcid, listData)));
  }
  // The lcid here is the language of the query and does not change the one the list was loaded
  // with. "no tokens" means Parse returned false, as for "..."; a query made up of stop words
  // parses and gives " |last -1" instead.
  std::string ParsedDump(const std::u16string& query, uint32_t flags, uint32_t lcid = kEnglish) {
    CSQKeywordInfoArr keywords(&handler, lcid, flags);
    if (!keywords.Parse(query)) return "no tokens";
    return DumpKeywords(keywords) + " |last " + std::to_string(keywords.GetLastGroup());
  }

  testing_support::TempDir dir;
  CSynStopHandler handler;
};

// Each item of a dump reads word/group/place. The place is -1 for a single word, while the words
// of a phrase count up from 0 and those of a second phrase from 100. For "site web page" both
// parts hit the same synonym group, so it is expanded twice: the phrase is web/0/0 page/0/1 the
// first time and web/1/100 page/1/101 the second.
struct QueryCase {
  std::u16string query;
  uint32_t flags;
  std::string dump;
};

TEST_F(SynStopHandlerTest, QueriesExpandThroughTheLists) {
  ASSERT_TRUE(LoadLists("1033", kStandardLists));
  const std::vector<QueryCase> cases = {
      // The candidate grows from "web" to the entry "web page".
      {u"web page design", kBothLists, "site/0/-1 web/0/0 page/0/1 design/1/-1 |last 1"},
      {u"Web Page", kBothLists, "site/0/-1 web/0/0 page/0/1 |last 0"},
      {u"\"web page\"", kBothLists, "site/0/-1 web/0/0 page/0/1 |last 0"},
      {u"site web page", kBothLists,
       "site/0/-1 web/0/0 page/0/1 site/1/-1 web/1/100 page/1/101 |last 1"},
      // A candidate that fails, or runs off the end, falls back to its first word.
      {u"web design", kBothLists, "web/0/-1 design/1/-1 |last 1"},
      {u"design web", kBothLists, "design/0/-1 web/1/-1 |last 1"},
      // Stop words use up no group.
      {u"the of", kBothLists, " |last -1"},
      {u"the car", kBothLists, "car/0/-1 |last 0"},
      {u"THE car", kFlagStopWords, "car/0/-1 |last 0"},
      // The stop word was written " a ": not trimmed, it never matches.
      {u"a car", kBothLists, "a/0/-1 car/1/-1 |last 1"},
      // Synonym entries are trimmed and lower-cased; the group comes sorted.
      {u"padded", kBothLists, "padded/0/-1 trimmed/0/-1 |last 0"},
      {u"TRIMMED", kBothLists, "padded/0/-1 trimmed/0/-1 |last 0"},
      // "e-mail" is stored as "e mail", a phrase.
      {u"mail", kBothLists, "e/0/0 mail/0/1 mail/0/-1 |last 0"},
      {u"e-mail", kBothLists, "e/0/0 mail/0/1 mail/0/-1 |last 0"},
      // A word of two groups gives the later one; the earlier keeps it.
      {u"shared", kBothLists, "common/0/-1 shared/0/-1 |last 0"},
      {u"print", kBothLists, "print/0/-1 shared/0/-1 |last 0"},
      {u"three", kBothLists, "four/0/-1 one/0/-1 three/0/-1 two/0/-1 |last 0"},
      {u"stra\u00DFe", kBothLists, "road/0/-1 stra\u00DFe/0/-1 |last 0"},
      // Each list only with its own flag.
      {u"the web page", kFlagStopWords, "web/0/-1 page/1/-1 |last 1"},
      {u"the car", kFlagSynonyms, "the/0/-1 car/1/-1 |last 1"},
      {u"the mail", 0, "the/0/-1 mail/1/-1 |last 1"},
      {u"...", kBothLists, "no tokens"},
  };
  for (const QueryCase& test : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(test.query));
    EXPECT_EQ(ParsedDump(test.query, test.flags), test.dump);
  }
}

// The flags are 0, yet the stop word is recognised: they steer what Parse does with the lists, not
// this direct question.
TEST_F(SynStopHandlerTest, KeywordArrayAsksTheHandlerForStopWords) {
  ASSERT_TRUE(LoadLists("1033", kStandardLists));
  const CSQKeywordInfoArr keywords(&handler, kEnglish, 0);
  EXPECT_TRUE(keywords.IsStopWord(u"Of"));
  EXPECT_FALSE(keywords.IsStopWord(u"car"));
}

// Case is ignored, but blanks count on both sides, so the listed " a " matches " a " and not "a".
// The whole word has to match, which is why "them" is no stop word although it starts with "the".
TEST_F(SynStopHandlerTest, StopWordsCompareWithoutTrimming) {
  ASSERT_TRUE(LoadLists("1033", kStandardLists));
  EXPECT_TRUE(handler.IsStopWord(u"the"));
  EXPECT_TRUE(handler.IsStopWord(u"ThE"));
  EXPECT_TRUE(handler.IsStopWord(u" a "));
  EXPECT_FALSE(handler.IsStopWord(u"a"));
  EXPECT_FALSE(handler.IsStopWord(u"them"));
}

TEST_F(SynStopHandlerTest, EveryEncodingOfTheFileReadsTheSame) {
  // The language 1031 differs from the one given to Load, so the check of GetLcid shows that the
  // number was read from the file. The word with a line break shows that CR LF becomes a single
  // '\n' even inside a word.
  const std::string text = ListFile("1031", kStandardLists + "\n<syn><word>line\nbreak</word></syn>");
  const std::vector<std::pair<const char*, std::string>> files = {
      {"utf-8 with mark", Utf8WithBom(text)},
      {"utf-8 with mark, CR LF", Utf8WithBom(WithCrLf(text))},
      {"utf-16 with mark", Utf16Le(text, true)},
      {"utf-16 without mark", Utf16Le(text, false)},
      {"utf-16 with mark, CR LF", Utf16Le(WithCrLf(text), true)},
      {"utf-16 without mark, CR LF", Utf16Le(WithCrLf(text), false)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    CSynStopHandler fresh;
    ASSERT_TRUE(fresh.Load(kEnglish, dir.Write("synonyms.xml", bytes).string()));
    EXPECT_EQ(fresh.GetLcid(), 1031u);
    EXPECT_EQ(SynonymsOf(fresh, u"road"), "[road][stra\u00DFe]");
    EXPECT_EQ(SynonymsOf(fresh, u"line\nbreak"), "[line\nbreak]");
    EXPECT_TRUE(fresh.IsStopWord(u"of"));
  }
}

// Text before "<?xml" and after "</synonym-list>" is dropped and CR LF becomes '\n'. The
// self-closing "<synonym-list/>" does not end the list. When the end tag stands only before the
// declaration, the result is empty.
TEST_F(SynStopHandlerTest, ReadListFileCutsFromDeclarationToEndOfList) {
  const std::string path =
      dir.Write("list.xml", Utf16Le(u"junk <?xml?>\r\n<synonym-list/></synonym-list> trailing", true)).string();
  EXPECT_EQ(handler.ReadListFile(path), u"<?xml?>\n<synonym-list/></synonym-list>");
  const std::string reversed = dir.Write("reversed.xml", Utf16Le(u"</synonym-list> <?xml", true)).string();
  EXPECT_EQ(handler.ReadListFile(reversed), u"");
}

struct RejectedCase {
  const char* name;
  std::string bytes;
  CSynStopHandler::LoadFailure failure;
};

TEST_F(SynStopHandlerTest, UnusableFilesAreRejectedWithTheirReason) {
  using Failure = CSynStopHandler::LoadFailure;
  const std::string valid = ListFile("1033", "<syn><word>a</word></syn>");
  // The first end tag in the file is the one that counts: "end before declaration" puts one in
  // front of a complete list and still gets kNoListEnd, although a second follows. The "too large"
  // file starts with a complete list and adds the full limit in blanks, so it exceeds the limit
  // whatever its value, and size is the reason reported.
  const std::vector<RejectedCase> cases = {
      {"empty file", "", Failure::kUnreadable},
      {"utf-8 without its mark", valid, Failure::kNoListStart},
      {"no declaration",
       Utf8WithBom("<synonym-list><lcid>1033</lcid><list-data><syn><word>a</word></syn></list-data></synonym-list>"),
       Failure::kNoListStart},
      {"no end of list", Utf8WithBom("<?xml?><lcid>1033</lcid><list-data><syn><word>a</word></syn></list-data>"),
       Failure::kNoListEnd},
      {"end before declaration", Utf8WithBom("</synonym-list>" + valid), Failure::kNoListEnd},
      {"no lcid", Utf8WithBom("<?xml?><list-data><syn><word>a</word></syn></list-data></synonym-list>"),
       Failure::kNoLcid},
      {"unclosed lcid",
       Utf8WithBom("<?xml?><lcid>1033<list-data><syn><word>a</word></syn></list-data></synonym-list>"),
       Failure::kNoLcid},
      {"no list data", Utf8WithBom("<?xml?><lcid>1033</lcid><syn><word>a</word></syn></synonym-list>"),
       Failure::kNoListData},
      {"unclosed list data",
       Utf8WithBom("<?xml?><lcid>1033</lcid><list-data><syn><word>a</word></syn></synonym-list>"),
       Failure::kNoListData},
      {"stop words only", Utf8WithBom(ListFile("1033", "<stop-words><word>the</word></stop-words>")),
       Failure::kNoSynonyms},
      {"group without words", Utf8WithBom(ListFile("1033", "<syn></syn>")), Failure::kNoSynonyms},
      {"unclosed first group", Utf8WithBom(ListFile("1033", "<syn><word>a</word>")), Failure::kNoSynonyms},
      {"too large", Utf16Le(valid, true) + std::string(platform::kMaxUnicodeTextFileBytes, ' '), Failure::kTooLarge},
  };
  for (const RejectedCase& test : cases) {
    SCOPED_TRACE(test.name);
    CSynStopHandler fresh;
    EXPECT_FALSE(fresh.Load(kEnglish, dir.Write("rejected.xml", test.bytes).string()));
    EXPECT_EQ(fresh.GetLoadFailure(), test.failure);
    // The word "a" is in a group in most of these files, so this shows that a rejected list leaves
    // no synonyms behind.
    EXPECT_EQ(SynonymsOf(fresh, u"a"), "none");
  }
  // One handler goes through all of these calls: each failure replaces the reason before it, and a
  // later good load works and resets it to kNone. An empty path has its own reason, while a
  // missing file and a directory share kUnreadable.
  CSynStopHandler fresh;
  EXPECT_FALSE(fresh.Load(kEnglish, ""));
  EXPECT_EQ(fresh.GetLoadFailure(), Failure::kNoPath);
  EXPECT_FALSE(fresh.Load(kEnglish, (dir.path() / "missing.xml").string()));
  EXPECT_EQ(fresh.GetLoadFailure(), Failure::kUnreadable);
  EXPECT_FALSE(fresh.Load(kEnglish, dir.path().string()));
  EXPECT_EQ(fresh.GetLoadFailure(), Failure::kUnreadable);
  ASSERT_TRUE(fresh.Load(kEnglish, dir.Write("good.xml", Utf8WithBom(valid)).string()));
  EXPECT_EQ(fresh.GetLoadFailure(), Failure::kNone);
}

// One byte that is not text, inside the list or outside the part that counts,
// costs that character at most: the list is read.
TEST_F(SynStopHandlerTest, AStrayByteAnywhereLeavesTheListReadable) {
  const std::string text = ListFile("1033", kStandardLists);
  const std::u16string wide = platform::Utf8ToUtf16(text);
  // Added to the UTF-16 text directly, because well-formed UTF-8 has no way to write a surrogate
  // on its own.
  const std::u16string highSurrogate(1, char16_t(0xD800));
  // UTF-16 units take two bytes, so one extra "x" leaves half a unit at the end. In "\xC3(" the
  // first byte announces a two-byte character, but '(' cannot continue it.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"odd final byte", Utf16Le(text, true) + "x"},
      {"odd final byte without the mark", Utf16Le(text, false) + "x"},
      {"unpaired surrogate before the list", Utf16Le(highSurrogate + wide, true)},
      {"unpaired surrogate after the list", Utf16Le(wide + highSurrogate, true)},
      {"bad utf-8 after the list", Utf8WithBom(text + "\xFF")},
      {"bad utf-8 before the list", Utf8WithBom("\xC3(" + text)},
      {"bad utf-8 in a word", Utf8WithBom(ListFile("1033", kStandardLists + "<syn><word>x\xFFy</word></syn>"))},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    CSynStopHandler fresh;
    ASSERT_TRUE(fresh.Load(kEnglish, dir.Write("stray.xml", bytes).string()));
    // Only undamaged entries are looked up; what the word with the bad byte turns into is not
    // fixed by this test.
    EXPECT_EQ(SynonymsOf(fresh, u"road"), "[road][stra\u00DFe]");
    EXPECT_TRUE(fresh.IsStopWord(u"of"));
  }
}

// Leading blanks and a plus sign are accepted and reading stops at the first character that is not
// a digit, so "1049xyz" gives 1049. Text without digits gives 0 and the list still loads; only a
// missing or unclosed tag is a kNoLcid failure.
TEST_F(SynStopHandlerTest, LcidIsReadAsADecimalNumber) {
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"1033", 1033}, {" 2052 ", 2052}, {"1049xyz", 1049}, {"+1032", 1032}, {"abc", 0}, {"", 0},
  };
  for (const auto& [text, lcid] : cases) {
    SCOPED_TRACE(text);
    CSynStopHandler fresh;
    ASSERT_TRUE(fresh.Load(kEnglish, dir.Write("lcid.xml", Utf8WithBom(ListFile(text, "<syn><word>x</word></syn>"))).string()));
    EXPECT_EQ(fresh.GetLcid(), lcid);
  }
}

// The same words are stored differently depending on the <lcid> of the list. Under 2052 a blank
// follows each wide character that has text after it, so a two-character word becomes a phrase of
// two. Under 1049 the Chinese words stay whole, and the Cyrillic letter between "a" and "b" is
// replaced by a blank.
TEST_F(SynStopHandlerTest, WordsAreNormalisedWithTheListsLanguage) {
  const std::string words = "<syn><word>\u4E2D\u6587</word><word>\u6C49\u8BED</word></syn>"
                            "<syn><word>a\u0447b</word></syn>";
  ASSERT_TRUE(LoadLists("2052", words));
  EXPECT_EQ(SynonymsOf(handler, u"\u4E2D \u6587"), "[\u4E2D \u6587][\u6C49 \u8BED]");
  // In a CJK language the Cyrillic letter is a wide character too.
  EXPECT_EQ(SynonymsOf(handler, u"a\u0447 b"), "[a\u0447 b]");
  const std::string phraseDump =
      "\u4E2D/0/0 \u6587/0/1 \u6C49/0/100 \u8BED/0/101 |last 0";
  // 0x0804 is 2052, the language of the list. The query is split into single characters like the
  // entries, so it matches with or without quotes, and the two phrases of the group are numbered
  // from 0 and from 100.
  EXPECT_EQ(ParsedDump(u"\u4E2D\u6587", kFlagSynonyms, 0x0804), phraseDump);
  EXPECT_EQ(ParsedDump(u"\"\u4E2D\u6587\"", kFlagSynonyms, 0x0804), phraseDump);

  CSynStopHandler russian;
  ASSERT_TRUE(russian.Load(kEnglish, dir.Write("ru.xml", Utf8WithBom(ListFile("1049", words))).string()));
  EXPECT_EQ(SynonymsOf(russian, u"a b"), "[a b]");
  EXPECT_EQ(SynonymsOf(russian, u"\u4E2D\u6587"), "[\u4E2D\u6587][\u6C49\u8BED]");

  // "abc" is LCID 0: no language-specific rule applies.
  CSynStopHandler neutral;
  ASSERT_TRUE(neutral.Load(kEnglish, dir.Write("zero.xml", Utf8WithBom(ListFile("abc", words))).string()));
  EXPECT_EQ(SynonymsOf(neutral, u"a\u0447b"), "[a\u0447b]");
  EXPECT_EQ(SynonymsOf(neutral, u"\u4E2D\u6587"), "[\u4E2D\u6587][\u6C49\u8BED]");
}

// The list is not parsed as XML: a group inside a comment is loaded like the others, and "&amp;"
// keeps its letters. A last group without "</syn>" is dropped while the groups before it stay; if
// it were the only one, Load would fail with kNoSynonyms.
TEST_F(SynStopHandlerTest, TagsAreFoundByPlainTextSearch) {
  ASSERT_TRUE(LoadLists("1033",
                        "<syn><word>a</word><word>b</word></syn><syn><word>c</word></syn>"
                        "<!-- <syn><word>hidden</word></syn> -->"
                        "<syn><word>r&amp;d</word></syn>"
                        "<syn><word>unclosed</word>"));
  EXPECT_EQ(SynonymsOf(handler, u"a"), "[a][b]");
  EXPECT_EQ(SynonymsOf(handler, u"c"), "[c]");
  EXPECT_EQ(SynonymsOf(handler, u"hidden"), "[hidden]");
  // No entity decoding; the semicolon is punctuation.
  EXPECT_EQ(SynonymsOf(handler, u"r&amp d"), "[r&amp d]");
  EXPECT_EQ(SynonymsOf(handler, u"unclosed"), "none");
}

// Without the closing tag the stop words are skipped rather than read up to some other tag. Load
// still succeeds, and the synonym group after the open tag is found.
TEST_F(SynStopHandlerTest, UnclosedStopWordsMeanNoStopWords) {
  ASSERT_TRUE(LoadLists("1033", "<stop-words><word>the</word><syn><word>x</word></syn>"));
  EXPECT_FALSE(handler.IsStopWord(u"the"));
  EXPECT_EQ(SynonymsOf(handler, u"x"), "[x]");
}

TEST_F(SynStopHandlerTest, PrefixesOfEntries) {
  ASSERT_TRUE(LoadLists("1033", kStandardLists));
  std::vector<std::u16string> entries;
  EXPECT_TRUE(handler.HasSynonymPrefix(u"web", entries));
  // Entries come in sorted order, and the blank in "web page" sorts before the 's' of "website".
  EXPECT_EQ(Join(entries), "[web page][website]");
  entries.clear();
  EXPECT_TRUE(handler.HasSynonymPrefix(u"s", entries));
  // "shared" appears twice because it has one entry for each group it belongs to.
  EXPECT_EQ(Join(entries), "[shared][shared][site][stra\u00DFe]");
  entries.clear();
  // A complete entry counts as a prefix of itself, but one letter more, as in "websites", finds
  // nothing. An empty prefix matches no entry instead of all of them.
  EXPECT_TRUE(handler.HasSynonymPrefix(u"website", entries));
  EXPECT_EQ(Join(entries), "[website]");
  entries.clear();
  EXPECT_FALSE(handler.HasSynonymPrefix(u"websites", entries));
  EXPECT_FALSE(handler.HasSynonymPrefix(u"zebra", entries));
  EXPECT_FALSE(handler.HasSynonymPrefix(u"", entries));
  // A stop word is never the start of an entry.
  EXPECT_FALSE(handler.HasSynonymPrefix(u"the", entries));
  EXPECT_TRUE(entries.empty());
}

// Without any entries both lookups return false and leave the output as it was. Once a list is
// loaded, GetSynonyms empties the output for an unknown word, so callers cannot rely on old
// contents surviving a false return.
TEST_F(SynStopHandlerTest, AnEmptyHandlerAnswersNothing) {
  std::vector<std::u16string> out = {u"untouched"};
  EXPECT_FALSE(handler.GetSynonyms(u"a", out));
  EXPECT_FALSE(handler.HasSynonymPrefix(u"a", out));
  EXPECT_EQ(Join(out), "[untouched]");
  EXPECT_FALSE(handler.IsStopWord(u"a"));
  EXPECT_EQ(handler.GetLcid(), 0u);
  EXPECT_FALSE(handler.LinkGroups());
}

TEST_F(SynStopHandlerTest, GetSynonymsEmptiesTheOutputForAnUnknownWord) {
  ASSERT_TRUE(LoadLists("1033", kStandardLists));
  std::vector<std::u16string> out = {u"old"};
  EXPECT_FALSE(handler.GetSynonyms(u"unknown", out));
  EXPECT_TRUE(out.empty());
  // The word asked for is trimmed too, and a group of one word returns just that word.
  EXPECT_EQ(SynonymsOf(handler, u"  car  "), "[car]");
}

// The return value of FindWord changes meaning with LinkGroups. Before it, the call returns true
// and gives the place to insert at; afterwards true means that the word itself was found. In both
// states -1 means that the word belongs after the last entry, or that there are no entries yet.
TEST(SynStopHandlerBuild, GroupsAddedOneByOneRingAndSort) {
  CSynStopHandler handler;
  int32_t position = 99;
  EXPECT_TRUE(handler.FindWord(u"anything", position));
  EXPECT_EQ(position, -1);
  handler.AddSynonymGroup({u"print", u" shared "});
  handler.AddSynonymGroup({u"shared", u"common", u"zz"});
  // Before linking: the place to insert at, always found.
  EXPECT_TRUE(handler.FindWord(u"d", position));
  // The entries are common, print, shared, shared, zz, so "d" belongs at index 1, between "common"
  // and "print".
  EXPECT_EQ(position, 1);
  EXPECT_TRUE(handler.FindWord(u"zzz", position));
  EXPECT_EQ(position, -1);
  ASSERT_TRUE(handler.LinkGroups());
  // Entries: common print shared(1) shared(0) zz.
  EXPECT_TRUE(handler.FindWord(u"Shared", position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(handler.FindWord(u"d", position));
  EXPECT_EQ(position, 1);
  EXPECT_FALSE(handler.FindWord(u"zzz", position));
  EXPECT_EQ(position, -1);
  // The entry of the group added later stands in front of its equal, so "shared" leads to the
  // second group. The first group is still complete when entered through "print".
  EXPECT_EQ(SynonymsOf(handler, u"shared"), "[common][shared][zz]");
  EXPECT_EQ(SynonymsOf(handler, u"zz"), "[common][shared][zz]");
  EXPECT_EQ(SynonymsOf(handler, u"print"), "[print][shared]");
}

TEST_F(SynStopHandlerTest, LoadingOrdersEntriesAsAddingGroupsOneByOne) {
  // The groups repeat words across groups and within one, include a group of a single word, and
  // add "xa", which starts with another entry. Each of these could make the order after loading
  // differ from the order after adding.
  const std::vector<std::vector<std::u16string>> groups = {
      {u"x", u"y"}, {u"y", u"z"}, {u"x", u"z", u"x"}, {u"y"}, {u"xa", u"w"}};
  std::string lists;
  CSynStopHandler added;
  for (const auto& group : groups) {
    lists += "<syn>";
    for (const std::u16string& word : group) lists += "<word>" + platform::Utf16ToUtf8(word) + "</word>";
    lists += "</syn>";
    added.AddSynonymGroup(group);
  }
  // Groups added by hand need this call after the last one; Load needs no such call from the test.
  ASSERT_TRUE(added.LinkGroups());
  ASSERT_TRUE(LoadLists("1033", lists));
  for (const std::u16string word : {u"w", u"x", u"xa", u"y", u"z"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(word));
    EXPECT_EQ(SynonymsOf(handler, word), SynonymsOf(added, word));
    int32_t loadedPosition = -1;
    int32_t addedPosition = -1;
    EXPECT_TRUE(handler.FindWord(word, loadedPosition));
    EXPECT_TRUE(added.FindWord(word, addedPosition));
    EXPECT_EQ(loadedPosition, addedPosition);
  }
  // The later group of a shared word wins.
  EXPECT_EQ(SynonymsOf(handler, u"y"), "[y]");
  // The last group holding "x" is x, z, x, and its repeated word is kept twice. For "y" the last
  // group has no other member, so "z" from the earlier group does not appear.
  EXPECT_EQ(SynonymsOf(handler, u"x"), "[x][x][z]");
}

TEST(SynStopHandlerBuild, ParseWordsNormalisesWithoutTrimming) {
  const CSynStopHandler handler;
  std::vector<std::u16string> words = {u"replaced"};
  // Earlier contents of the output are replaced. Letters become lower case, and a run of
  // punctuation becomes one blank, so "x..y" gives "x y". An empty element yields an empty word,
  // while "open" has no closing tag and yields none. The outer blanks stay, which is why stop
  // words keep theirs; for synonyms they are removed when the group is added.
  handler.ParseWords(u"<word> E-Mail </word>  <word>x..y</word><word></word><word>open", words);
  EXPECT_EQ(Join(words), "[ e mail ][x y][]");
}

}  // namespace

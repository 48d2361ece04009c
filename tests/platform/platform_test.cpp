// The Linux stand-ins: wide strings, code pages, locale, file names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/system_locale.h"
#include "platform/wide_string.h"
#include "support/temp_dir.h"

namespace {

using platform::Utf16ToUtf8;

// Only A to Z have a lower-case form here, so the Ä of the first line survives and ä and Ä compare
// as different letters.
TEST(WideString, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(platform::ToLower(u"ÄBC Straße ÉTÉ"), u"Äbc straße ÉtÉ");
  EXPECT_EQ(platform::CompareNoCase(u"Print", u"PRINT"), 0);
  // A string that is a prefix of the other sorts first.
  EXPECT_LT(platform::CompareNoCase(u"print", u"printer"), 0);
  EXPECT_GT(platform::CompareNoCase(u"b", u"A"), 0);
  EXPECT_FALSE(platform::EqualsNoCase(u"ä", u"Ä"));
}

TEST(WideString, TrimAndCollapse) {
  // The ideographic space U+3000 is trimmed like the ASCII white space, and the space between a
  // and b stays.
  EXPECT_EQ(platform::Trim(u" \t\r\n a b \u3000"), u"a b");
  EXPECT_EQ(platform::Trim(u"   "), u"");
  std::u16string text = u"a    b  c ";
  // Works in place and only shortens runs: four spaces and two spaces each become one, while the
  // single space at the end is not trimmed.
  platform::CollapseSpaces(text);
  EXPECT_EQ(text, u"a b c ");
}

TEST(WideString, Utf8RoundTripAndRepair) {
  EXPECT_EQ(platform::Utf8ToUtf16("h\xC3\xA9 \xF0\x9F\x98\x80"), u"hé 😀");
  EXPECT_EQ(Utf16ToUtf8(u"hé 😀"), "h\xC3\xA9 \xF0\x9F\x98\x80");
  // 0xFF can start no sequence and 0xC3 lacks its second byte, so each turns into one U+FFFD. The
  // literal is split because the hex escape would otherwise take the b as another digit.
  EXPECT_EQ(platform::Utf8ToUtf16("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
  // The replacement goes byte by byte: three bytes that form no valid character give three U+FFFD,
  // not one.
  EXPECT_EQ(platform::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

// ASCII runs are taken eight bytes at a time: whatever their length, the sequences
// between them decode, and fail to, as on their own.
TEST(WideString, Utf8BetweenAsciiRunsOfAnyLength) {
  struct Piece {
    std::string bytes;
    std::u16string text;
    bool valid;
  };
  // The last piece is a three-byte sequence cut after two bytes. It must give two U+FFFD both at
  // the end of the string and with a z behind it.
  const std::vector<Piece> pieces = {{"\xC3\xA9", u"\u00e9", true},
                                     {"\xF0\x9F\x98\x80", u"\U0001F600", true},
                                     {"\xFF", u"\uFFFD", false},
                                     {"\xE2\x82", u"\uFFFD\uFFFD", false}};
  for (const Piece& piece : pieces) {
    // Lengths 0 to 17 put the piece at every offset within an eight-byte block, and behind none,
    // one or two whole blocks.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {0u, 1u, 7u, 8u, 9u}) {
        const std::string bytes = std::string(before, 'a') + piece.bytes + std::string(after, 'z');
        EXPECT_EQ(platform::Utf8ToUtf16(bytes),
                  std::u16string(before, u'a') + piece.text + std::u16string(after, u'z'))
            << before << " " << after;
        EXPECT_EQ(platform::IsValidUtf8(bytes), piece.valid) << before << " " << after;
      }
    }
  }
}

// The test runs eight bytes at a time and then byte by byte: a high byte is found
// wherever it stands.
TEST(WideString, NonAsciiIsFoundAtAnyPosition) {
  EXPECT_FALSE(platform::HasNonAscii(""));
  // 0x7F is the highest ASCII value and must not count. At index 37 it lies behind four whole
  // blocks, among the six bytes left over.
  EXPECT_FALSE(platform::HasNonAscii(std::string(37, 'a') + std::string(1, '\x7f')));
  // The lengths lie below, on and above a block boundary; 23 is two blocks and the longest
  // possible rest of seven bytes.
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 23u}) {
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      // 0x80 is the smallest byte with the high bit set, the one closest to passing as ASCII.
      text[at] = '\x80';
      EXPECT_TRUE(platform::HasNonAscii(text)) << length << " " << at;
    }
  }
}

TEST(CodePage, LanguagePicksTheCodePage) {
  struct Case {
    uint32_t lcid;
    unsigned codePage;
  };
  // The primary language alone is not enough: 2074 and 3098 are both Serbian, in Latin and in
  // Cyrillic script, and need 1250 and 1251. Likewise 2052 and 1028 are both Chinese but differ.
  // Identifier 0 falls back to 1252.
  for (const Case& c : {Case{1033, 1252}, Case{1031, 1252}, Case{1036, 1252}, Case{1045, 1250},
                        Case{1049, 1251}, Case{1032, 1253}, Case{1055, 1254}, Case{1037, 1255},
                        Case{1025, 1256}, Case{1062, 1257}, Case{1066, 1258}, Case{1054, 874},
                        Case{1041, 932}, Case{2052, 936}, Case{1042, 949}, Case{1028, 950},
                        Case{3076, 950}, Case{2074, 1250}, Case{3098, 1251}, Case{0, 1252}}) {
    EXPECT_EQ(platform::CodePageForLcid(c.lcid), c.codePage) << c.lcid;
  }
}

TEST(CodePage, ChmTextDecodesInTheFilesLanguage) {
  struct Case {
    const char* bytes;
    uint32_t lcid;
    const char* utf8;
  };
  const Case cases[] = {
      {"caf\xE9", 1036, "café"},
      {"\xD0\xF3\xF1\xF1\xEA\xE8\xE9", 1049, "Русский"},
      {"\x93\xFA\x96\x7B\x8C\xEA", 1041, "日本語"},
      {"\xD6\xD0\xCE\xC4", 2052, "中文"},
      {"\xA4\xA4\xA4\xE5", 1028, "中文"},
      {"\xC7\xD1\xB1\xB9\xBE\xEE", 1042, "한국어"},
      {"\xE5\xEB\xEB\xE7\xED\xE9\xEA\xDC", 1032, "ελληνικά"},
      // Well-formed UTF-8 wins over the code page (Free Pascal writes UTF-8).
      {"caf\xC3\xA9", 1049, "café"},
      {"plain", 1041, "plain"},
      // Bytes that do not decode stand as U+FFFD; the rest stays.
      {"a\x81" "b", 932, "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(platform::DecodeChmText(c.bytes, c.lcid)), c.utf8) << c.utf8;
  }
}

TEST(CodePage, EncodeForChmPaths) {
  EXPECT_EQ(platform::EncodeCodePage(u"caf\u00e9.htm", 1252), "caf\xE9.htm");
  EXPECT_EQ(platform::EncodeCodePage(u"日本", 932), "\x93\xFA\x96\x7B");
  // A character the code page lacks becomes a question mark here, so the result may name another
  // path; EncodeCodePageExactly reports the loss instead.
  EXPECT_EQ(platform::EncodeCodePage(u"x\u4e2d", 1252), "x?");
}

TEST(CodePage, ExactEncodingRefusesWhatTheCodePageLacks) {
  EXPECT_EQ(platform::EncodeCodePageExactly(u"中文", 936), "\xD6\xD0\xCE\xC4");
  // These three characters sit in the range 0x80 to 0x9F, where Windows-1252 differs from Latin-1;
  // an encoder for plain Latin-1 would fail here.
  EXPECT_EQ(platform::EncodeCodePageExactly(u"\u20AC\u017D\u0153", 1252), "\x80\x8E\x9C");
  EXPECT_EQ(platform::EncodeCodePageExactly(u"plain", 936), "plain");
  EXPECT_EQ(platform::EncodeCodePageExactly(u"x\u4e2d", 1252), std::nullopt);
  EXPECT_EQ(platform::EncodeCodePageExactly(u"\uD55C", 936), std::nullopt);   // Hangul
  EXPECT_EQ(platform::EncodeCodePageExactly(u"a\xD800", 932), std::nullopt);  // lone surrogate
}

TEST(CodePage, LeadBytesOfTheDoubleByteCodePages) {
  struct Case {
    unsigned codePage;
    uint8_t byte;
    bool lead;
  };
  // The rows test both ends of each range. In 932 lead bytes run from 0x81 to 0x9F and from 0xE0
  // to 0xFC, with the single-byte half-width katakana between them; in 936 they run from 0x81 to
  // 0xFE. Single-byte code pages have none, however high the byte.
  for (const Case& c : {Case{932, 0x81, true}, Case{932, 0x9F, true}, Case{932, 0xA0, false},
                        Case{932, 0xB1, false}, Case{932, 0xDF, false}, Case{932, 0xE0, true},
                        Case{932, 0xFC, true}, Case{932, 0xFD, false}, Case{936, 0x80, false},
                        Case{936, 0x81, true}, Case{936, 0xFE, true}, Case{936, 0xFF, false},
                        Case{949, 0xB0, true}, Case{950, 0xA4, true}, Case{950, 0x41, false},
                        Case{1252, 0x9C, false}, Case{1251, 0xE0, false}}) {
    // int{} makes the message show the byte as a number; a uint8_t would print as a character.
    EXPECT_EQ(platform::IsLeadByte(c.codePage, c.byte), c.lead) << c.codePage << " " << int{c.byte};
  }
  EXPECT_TRUE(platform::IsDoubleByteCodePage(949));
  EXPECT_FALSE(platform::IsDoubleByteCodePage(1258));
}

TEST(SystemLocale, LocaleNamesGiveLcids) {
  struct Case {
    const char* name;
    uint32_t lcid;
  };
  // The encoding after the dot and the modifier after the @ play no part. An unknown region falls
  // back to its language, so de_XX gives 1031 like de_DE, while a name without a known language
  // gives 0.
  for (const Case& c : {Case{"en_US.UTF-8", 1033}, Case{"en_GB", 2057}, Case{"de_DE.utf8", 1031},
                        Case{"fr_FR@euro", 1036}, Case{"ru_RU.KOI8-R", 1049}, Case{"zh_CN.GB2312", 2052},
                        Case{"zh_TW", 1028}, Case{"ja_JP.eucJP", 1041}, Case{"ko_KR", 1042},
                        Case{"el_GR", 1032}, Case{"de_XX", 1031}, Case{"C", 0}, Case{"POSIX", 0},
                        Case{"xx_YY", 0}}) {
    EXPECT_EQ(platform::LcidFromLocaleName(c.name), c.lcid) << c.name;
  }
}

TEST(SystemLocale, DefaultComesFromTheEnvironment) {
  const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
  // The values are copied because setenv may invalidate the pointers from getenv. Afterwards the
  // pointers only tell whether a variable was set at all.
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  // An empty LC_ALL counts as not set, so the German LC_CTYPE decides, ahead of the Japanese LANG.
  setenv("LC_ALL", "", 1);
  setenv("LC_CTYPE", "de_DE.UTF-8", 1);
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(platform::SystemDefaultLcid(), 1031u);
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(platform::SystemDefaultLcid(), 1049u);
  // LC_ALL still decides although it names no language: the answer is the fallback 1033, not the
  // 1031 that LC_CTYPE would give.
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(platform::SystemDefaultLcid(), 1033u);
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (int i = 0; i < 3; ++i) {
    // A variable that was absent is removed again rather than left empty, so later tests see the
    // environment as it was.
    if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

TEST(FileSystem, FindsFilesIgnoringLetterCase) {
  testing_support::TempDir dir;
  const std::string root = dir.path().string();
  dir.Write("Sub/Guide.CHM", "x");
  EXPECT_EQ(platform::FindFileIgnoringCase(root + "/Sub/Guide.CHM"), root + "/Sub/Guide.CHM");
  // The folder is matched without regard to case as well as the file name, and the result carries
  // the spelling on disk.
  EXPECT_EQ(platform::FindFileIgnoringCase(root + "/sub/guide.chm"), root + "/Sub/Guide.CHM");
  // Without a match the path comes back exactly as given; even the folder keeps the caller's
  // spelling, though Sub exists.
  EXPECT_EQ(platform::FindFileIgnoringCase(root + "/sub/other.chm"), root + "/sub/other.chm");
  EXPECT_TRUE(platform::IsExistingFile(root + "/Sub/Guide.CHM"));
  EXPECT_FALSE(platform::IsExistingFile(root + "/Sub"));
  // A missing size would read as 0 and fail against the one byte written above.
  EXPECT_EQ(platform::FileSize(root + "/Sub/Guide.CHM").value_or(0), 1u);
  EXPECT_FALSE(platform::ExecutableFolder().empty());
}

}  // namespace

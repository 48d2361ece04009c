/*
 * Pins down how a byte string becomes UTF-16 text and which paths are refused. One table feeds
 * bytes to DecodeUnicodeText: a UTF-8 mark selects UTF-8, other input is read as little-endian
 * UTF-16, CR LF becomes a single LF, and malformed input turns into U+FFFD without failing the
 * call. The remaining tests go through ReadUnicodeTextFile, which returns the decoded text or
 * nullopt, with files made in a temporary directory.
 */
#include "platform/unicode_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "list_file_bytes.h"
#include "support/temp_dir.h"

namespace {

using query_testing::Utf16Le;
using query_testing::Utf8WithBom;
using query_testing::WithCrLf;

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

TEST(UnicodeTextFile, DecodesUtf8WithMarkAndUtf16LittleEndian) {
  // Mixes one-, two-, three- and four-byte UTF-8 sequences; U+1F600 also needs a surrogate pair in
  // UTF-16, so both decoders meet their longest form.
  const std::u16string sample = u"<a>Stra\u00DFe \u4E2D \U0001F600</a>\nnext";
  const std::vector<DecodeCase> cases = {
      {"utf-8 with mark", Utf8WithBom("<a>Stra\u00DFe \u4E2D \U0001F600</a>\nnext"), sample},
      {"utf-8 with mark, CR LF", Utf8WithBom(WithCrLf("<a>Stra\u00DFe \u4E2D \U0001F600</a>\nnext")), sample},
      {"utf-16 with mark", Utf16Le(sample, true), sample},
      {"utf-16 without mark", Utf16Le(sample, false), sample},
      {"utf-16 CR LF", Utf16Le(u"a\r\nb\r\n", true), u"a\nb\n"},
      {"lone CR stays", Utf16Le(u"a\rb", true), u"a\rb"},
      {"empty", "", u""},
      {"only the utf-8 mark", "\xEF\xBB\xBF", u""},
      {"only the utf-16 mark", "\xFF\xFE", u""},
      // Without a UTF-8 mark the bytes are UTF-16, whatever they look like.
      {"utf-8 without mark", "ab", u"\u6261"},
      // What is not text becomes U+FFFD; everything around it reads as usual.
      {"odd byte count", "abc", u"\u6261\uFFFD"},
      {"odd byte after the mark", std::string("\xFF\xFE" "a\0b\0c", 7), u"ab\uFFFD"},
      {"bad utf-8 after the mark", "\xEF\xBB\xBF" "a\xC3", u"a\uFFFD"},
      {"bad utf-8 inside", "\xEF\xBB\xBF" "a\xFF\xFE" "b\r\nc", u"a\uFFFD\uFFFDb\nc"},
      {"lone high surrogate", Utf16Le(std::u16string(1, char16_t(0xD800)) + u"a", false), u"\uFFFDa"},
      {"high surrogate at the end", Utf16Le(u"a" + std::u16string(1, char16_t(0xD83D)), true), u"a\uFFFD"},
      {"lone low surrogate", Utf16Le(std::u16string(1, char16_t(0xDC00)), true), u"\uFFFD"},
      {"low before high", Utf16Le(u"\U0001F600" + std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, true),
       u"\U0001F600\uFFFD\uFFFD"},
  };
  for (const DecodeCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(platform::DecodeUnicodeText(test.bytes), test.text);
  }
}

TEST(UnicodeTextFile, ReadsAWholeFile) {
  const testing_support::TempDir dir;
  const auto path = dir.Write("list.txt", Utf16Le(u"line one\r\nline two", true));
  EXPECT_EQ(platform::ReadUnicodeTextFile(path.string()), std::u16string(u"line one\nline two"));
}

TEST(UnicodeTextFile, RefusesWhatIsNoSmallRegularFile) {
  const testing_support::TempDir dir;
  EXPECT_EQ(platform::ReadUnicodeTextFile(""), std::nullopt);
  EXPECT_EQ(platform::ReadUnicodeTextFile((dir.path() / "missing.txt").string()), std::nullopt);
  EXPECT_EQ(platform::ReadUnicodeTextFile(dir.path().string()), std::nullopt);
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opens it
  // in the ordinary way would hang here instead of returning nullopt.
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(platform::ReadUnicodeTextFile(fifo), std::nullopt);

  const std::string atLimit(platform::kMaxUnicodeTextFileBytes, 'a');
  EXPECT_TRUE(platform::ReadUnicodeTextFile(dir.Write("limit.txt", atLimit).string()).has_value());
  // Two bytes over, not one, keeps the byte count as even or odd as it is at the limit, so size
  // alone sets the two files apart.
  const std::string overLimit(platform::kMaxUnicodeTextFileBytes + 2, 'a');
  EXPECT_EQ(platform::ReadUnicodeTextFile(dir.Write("big.txt", overLimit).string()), std::nullopt);
}

}  // namespace

// The tool's text handling on its own: columns of East Asian text, help-file text
// made safe for a terminal, summaries decoded for reading, JSON without raw
// controls, counts, and the command a misspelt word was meant to be.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/command_names.h"
#include "cli/display_width.h"
#include "cli/json_text.h"
#include "cli/search_output.h"
#include "cli/text_layout.h"
#include "platform/wide_string.h"

namespace {

using platform::Utf8ToUtf16;

TEST(DisplayColumns, WideCharactersTakeTwoAndCombiningMarksNone) {
  struct Case {
    const char* text;
    size_t columns;
  };
  const Case cases[] = {
      {"", 0},
      {"Printing a note", 15},
      {"caf\xC3\xA9", 4},                            // é, one code point
      {"cafe\xCC\x81", 4},                           // e and a combining acute accent
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6},   // 日本語
      {"\xE3\x81\x8B\xE3\x82\x99", 2},               // か and the combining voicing mark
      {"\xEF\xBD\xB1", 1},                           // halfwidth katakana ｱ
      {"\xEF\xBC\xA1\xEF\xBC\x88", 4},               // fullwidth Ａ（
      {"\xED\x95\x9C\xEA\xB8\x80", 4},               // 한글
      {"\xE3\x80\x81", 2},                           // ideographic comma
      {"\xF0\x9F\x98\x80", 2},                       // an emoji
      {"\xF0\xA0\x80\x80", 2},                       // a CJK extension B ideograph
      {"a\xE2\x80\x8B" "b", 2},                      // zero-width space
      {"\xD0\x9F\xD1\x80\xD0\xB8", 3},               // Cyrillic
      {"\xFF" "a", 2},                               // a stray byte shows as one U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(cli::DisplayColumns(c.text), c.columns) << c.text;
  EXPECT_EQ(cli::ColumnsOfCodePoint(U'\u4E00'), 2u);
  EXPECT_EQ(cli::ColumnsOfCodePoint(U'\u9FFF'), 2u);
  EXPECT_EQ(cli::ColumnsOfCodePoint(U'\u303F'), 1u);  // the half-width ideographic space
  EXPECT_EQ(cli::ColumnsOfCodePoint(U'\uFF61'), 1u);  // halfwidth forms begin
}

TEST(DisplayColumns, PaddingLinesUpMixedScripts) {
  const std::string japanese = "\xE5\x8D\xB0\xE5\x88\xB7";  // 印刷, four columns
  EXPECT_EQ(cli::PadRight(japanese, 6), japanese + "  ");
  EXPECT_EQ(cli::PadRight("Print", 6), "Print ");
  EXPECT_EQ(cli::PadRight(japanese, 3), japanese);
}

TEST(PrintableText, EveryControlCharacterShowsAsReplacement) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::u16string text;
    std::string shown;
  };
  const Case cases[] = {
      {u"Plain title", "Plain title"},
      {u"a\x1b]0;owned\x07z", "a" + replacement + "]0;owned" + replacement + "z"},
      {u"\x1b[2J", replacement + "[2J"},
      {u"nul\x0001 del\x007F", "nul" + replacement + " del" + replacement},
      {u"c1 \x0085\x009B\x009F", "c1 " + replacement + replacement + replacement},
      // Tabs and line breaks keep their meaning as spaces.
      {u"a\tb\r\nc", "a b  c"},
      {u"\x00A0\x00A9 kept", "\xC2\xA0\xC2\xA9 kept"},  // the first printable characters after C1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::PrintableText(c.text), c.shown) << platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(cli::TsvField(c.text), c.shown);
  }
  EXPECT_EQ(cli::OneLine(u"  line\x1b one\n\n two  "), "line" + replacement + " one two");
}

TEST(ReadableSummary, DecodesCharacterReferences) {
  struct Case {
    const char* cut;
    const char* readable;
  };
  const Case cases[] = {
      {"#include &lt;Windows.h&gt;", "#include <Windows.h>"},
      {"Tom &amp; Jerry &quot;q&quot;", "Tom & Jerry \"q\""},
      {"&copy; 2024 &reg; &rarr; &hellip;", "\xC2\xA9 2024 \xC2\xAE \xE2\x86\x92 \xE2\x80\xA6"},
      {"Configura&ccedil;&atilde;o &Eacute;", "Configura\xC3\xA7\xC3\xA3o \xC3\x89"},
      {"&#124; &#x7C; &#x65E5;", "| | \xE6\x97\xA5"},
      // Cut in the middle of a reference, or no reference at all: as written.
      {"a &lt", "a &lt"},
      {"&nosuch; &AMP; & ;", "&nosuch; &AMP; & ;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(cli::ReadableSummary(Utf8ToUtf16(c.cut))), c.readable) << c.cut;
  }
  // A reference to a control character is decoded and then shown as any other.
  EXPECT_EQ(cli::OneLine(cli::ReadableSummary(u"x&#27;[2J&#9;y")), "x\xEF\xBF\xBD[2J y");
}

TEST(JsonText, LeavesNoControlCharacterRaw) {
  nlohmann::ordered_json value;
  value["title"] = std::string("a\x1b[2J\x7f\xC2\x9B" "b\xC2\xA9");
  const std::string text = cli::JsonText(value);
  EXPECT_EQ(text, "{\n  \"title\": \"a\\u001b[2J\\u007f\\u009bb\xC2\xA9\"\n}");
  EXPECT_EQ(nlohmann::json::parse(text)["title"], value["title"]);
}

TEST(FormatCount, SeparatesThousands) {
  const std::pair<size_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {16528, "16,528"}, {1234567, "1,234,567"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(cli::FormatCount(count), text);
}

TEST(CommandNames, SuggestsTheNearestCommand) {
  const std::vector<std::string> commands{"info", "title", "search", "lookup", "serve"};
  struct Case {
    const char* word;
    std::optional<std::string> nearest;
  };
  const Case cases[] = {
      {"serch", "search"}, {"seach", "search"}, {"Search", "search"}, {"lookpu", "lookup"}, {"titel", "title"},
      {"inf", "info"},     {"serv", "serve"},   {"frobnicate", {}},   {"x", {}},            {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::NearestCommand(c.word, commands), c.nearest) << c.word;
  EXPECT_EQ(cli::EditDistance("search", "search"), 0u);
  EXPECT_EQ(cli::EditDistance("ab", "ba"), 1u);
  EXPECT_EQ(cli::EditDistance("", "info"), 4u);
  EXPECT_EQ(cli::NotACommandMessage("frobnicate", commands),
            "chmsearch: \"frobnicate\" is not a command; the commands are info, title, search, lookup, serve");
}

}  // namespace

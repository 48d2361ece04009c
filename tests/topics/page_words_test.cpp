// The words of a page for an index of our own: read as a reader sees the page,
// split as queries are, decoded by the page's own character set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "topics/page_words.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

std::vector<std::string> Utf8(const std::vector<std::u16string>& words) {
  std::vector<std::string> out;
  for (const std::u16string& word : words) out.push_back(Utf16ToUtf8(word));
  return out;
}

TEST(PageWords, ReadsThePageAsAReaderSeesIt) {
  struct Case {
    const char* html;
    std::vector<std::string> title;
    std::vector<std::string> body;
  };
  const Case cases[] = {
      {"<html><head><title>Page Setup</title><style>p{color:red}</style></head>"
       "<body><p>Margins<b>and</b> paper&nbsp;size</p></body></html>",
       {"page", "setup"},
       {"margins", "and", "paper", "size"}},
      {"<body><script>var hidden = 1;</script><!-- not shown --><p>TForm.Create(AOwner)</p></body>",
       {},
       {"tform", "create", "aowner"}},
      // Words come folded as a keyword is: «café» is looked up as «cafe».
      {"<p>caf&eacute; &#x41;bc &lt;tag&gt; it's</p>", {}, {"cafe", "abc", "tag", "it", "s"}},
      {"<head><meta name=keywords content=\"hidden words\"></head><p>shown</p>", {}, {"shown"}},
  };
  const PageWordSplitter splitter(1033);
  for (const Case& c : cases) {
    const PageWords words = splitter.Split(Utf8ToUtf16(c.html));
    EXPECT_EQ(Utf8(words.title), c.title) << c.html;
    EXPECT_EQ(Utf8(words.body), c.body) << c.html;
  }
}

TEST(PageWords, ChineseAndJapaneseCharactersAreWordsOfTheirOwn) {
  const PageWordSplitter chinese(2052);
  EXPECT_EQ(Utf8(chinese.Split(u"<p>压缩文件 zip格式</p>").body),
            (std::vector<std::string>{"压", "缩", "文", "件", "zip", "格", "式"}));
}

TEST(PageWords, HonoursThePagesCharacterSet) {
  // «文件» in GBK, declared; the same bytes undeclared read in the file's code page.
  const std::string gbk = "<meta charset=\"gb2312\"><p>\xCE\xC4\xBC\xFE</p>";
  EXPECT_NE(DecodePageBytes(gbk, 1033).find(u"文件"), std::u16string::npos);
  EXPECT_NE(DecodePageBytes("\xEF\xBB\xBF<p>\xE6\x96\x87</p>", 2052).find(u"文"), std::u16string::npos);
  EXPECT_NE(DecodePageBytes("<p>\xE6\x96\x87\xE4\xBB\xB6</p>", 2052).find(u"文件"), std::u16string::npos);
  EXPECT_NE(DecodePageBytes("<p>\xCE\xC4\xBC\xFE</p>", 2052).find(u"文件"), std::u16string::npos);
}

}  // namespace

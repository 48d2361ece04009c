// The index of our own: page text split into words as a reader sees it, and
// lookups that find the topics the built-in index of a chmcmd-compiled file finds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/chmsearch.h"
#include "chm/topic_tables.h"
#include "chmfile.h"
#include "engine/own_index_build.h"
#include "fts/location_decoder.h"
#include "fts/own_index.h"
#include "fts/page_words.h"
#include "fts/search_index.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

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

testing_support::FixtureChm Pages() {
  testing_support::FixtureChm chm;
  chm.name = "own";
  chm.topics = {
      {"a.htm", "Printing Guide", "<p>print your report before printing it</p>"},
      {"b.htm", "Printer Setup", "<p>a printer was printed by apples</p>"},
      {"c.htm", "Apple Pie", "<p>apple applesauce apply</p>"},
      {"d.htm", "Zebra", "<p>prints zebra stripes printable</p>"},
      {"e.htm", "Stripes", "<p>nothing here but words and a printer</p>"},
  };
  return chm;
}

std::set<std::string> Paths(const CSRTopicInfoArr& topics) {
  std::set<std::string> paths;
  for (const CSRTopicInfo& topic : topics.Topics()) paths.insert(Utf16ToUtf8(topic.path));
  return paths;
}

TEST(OwnIndex, FindsWhatTheBuiltInIndexFinds) {
  testing_support::TempDir dir;
  const auto path = testing_support::CompileChm(dir.path(), Pages());
  CHMFile file;
  ASSERT_TRUE(file.Open(Utf8ToUtf16(path.string())));
  const std::optional<OwnIndex> own = BuildOwnIndex(file);
  ASSERT_TRUE(own.has_value());
  TopicTableUnits units;
  ASSERT_TRUE(ResolveTopicTables(file, units));
  const char* const words[] = {"print",  "printer", "printing", "apple", "apples", "zebra", "stripes",
                               "guide",  "setup",   "pie",      "words", "report", "printable"};
  const uint32_t flagSets[] = {0, SEARCH_PREFIX_MATCH, SEARCH_TITLES_ONLY, SEARCH_STEMMING,
                               SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY};
  for (const char* word : words) {
    for (const uint32_t flags : flagSets) {
      CSRTopicInfoArr builtIn;
      IndexSearch(file).SearchIndex(Utf8ToUtf16(word), builtIn, 0, 1, flags);
      CSRTopicInfoArr ours;
      TopicTables tables(file, units);
      own->Search(Utf8ToUtf16(word), flags, &tables, ours, {0, 1});
      EXPECT_EQ(Paths(ours), Paths(builtIn)) << word << " flags " << flags;
    }
  }
}

}  // namespace

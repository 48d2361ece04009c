// A keyword's form for the index lookup: a word looked up on its own (the tool's
// lookup) and the same word taken from a query (a search) ask the index alike.
#include <gtest/gtest.h>

#include <string>

#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "query/keyword_info_arr.h"

namespace {

struct Case {
  std::u16string word;
  uint32_t lcid;
  std::u16string expected;
};

TEST(IndexKeyword, LowerCasesTrimsAndFoldsForTheLanguage) {
  const Case cases[] = {
      {u"  Print ", 0x0409, u"print"},
      {u"Café", 0x0409, u"cafe"},
      {u"Café", 0x0411, u"caf\u00e9"},  // Japanese words are never folded
      {u"\u4e2d\u6587", 0x0804, u"\u4e2d\u6587"},
      {u"   ", 0x0409, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CHMParser::IndexKeyword(c.word, CCharFolder(c.lcid)), c.expected) << platform::Utf16ToUtf8(c.word);
  }
}

TEST(IndexKeyword, AWordAloneAsksWhatTheSameWordOfAQueryAsks) {
  const CCharFolder folder(0x0409);
  for (const std::u16string word : {u"Printer", u"CAFÉ", u"Naïve"}) {
    CSQKeywordInfoArr keywords(nullptr, 0x0409, 0);
    ASSERT_TRUE(keywords.Parse(u"the " + word));
    ASSERT_EQ(keywords.GetCount(), 2);
    EXPECT_EQ(CHMParser::IndexKeyword(word, folder), CHMParser::IndexKeyword(keywords.GetWord(1), folder))
        << platform::Utf16ToUtf8(word);
  }
}

}  // namespace

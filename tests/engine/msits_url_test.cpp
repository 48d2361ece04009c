/*
 * Joins a help file's path and a topic's path into mk:@MSITStore URLs and takes such URLs apart
 * again. Build puts the topic after "::" just as given, while BuildForTopic puts a "/" before it.
 * Split reverses BuildForTopic and returns the topic without that slash.
 */
#include "engine/msits_url.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/wide_string.h"

namespace {

TEST(MsitsUrl, BuildsTheDefaultTopicAndResultForms) {
  EXPECT_EQ(msits_url::Build(u"/help/guide.chm", u"/start.htm"), u"mk:@MSITStore:/help/guide.chm::/start.htm");
  EXPECT_EQ(msits_url::Build(u"/help/guide.chm", u"start.htm"), u"mk:@MSITStore:/help/guide.chm::start.htm");
  EXPECT_EQ(msits_url::BuildForTopic(u"/help/guide.chm", u"html/print.htm"),
            u"mk:@MSITStore:/help/guide.chm::/html/print.htm");
}

// What a search builds splits back into what it was built from, for the paths
// help sets have.
TEST(MsitsUrl, ResultUrlsSplitBackIntoTheirParts) {
  struct Case {
    const char16_t* chmPath;
    const char16_t* topicPath;
  };
  // The colon of the drive in the third path must not be taken for the "::" separator, and an
  // empty topic has to come back empty.
  const Case cases[] = {
      {u"/help/guide.chm", u"html/print.htm"},
      {u"/my help/guide.chm", u"a b.htm"},
      {u"D:\\Help\\guide.chm", u"x.htm"},
      {u"relative.chm", u"deep/er/page.html#part"},
      {u"/help/guide.chm", u""},
  };
  for (const Case& c : cases) {
    std::u16string chmPath;
    std::u16string topicPath;
    ASSERT_TRUE(msits_url::Split(msits_url::BuildForTopic(c.chmPath, c.topicPath), chmPath, topicPath));
    EXPECT_EQ(chmPath, c.chmPath);
    EXPECT_EQ(topicPath, c.topicPath) << platform::Utf16ToUtf8(c.chmPath);
  }
}

TEST(MsitsUrl, AFailedSplitLeavesTheOutputs) {
  std::u16string chmPath = u"kept.chm";
  std::u16string topicPath = u"kept.htm";
  // One input has no file path before "::" and the other is only spaces. The outputs are filled
  // beforehand so that a partial write would show.
  EXPECT_FALSE(msits_url::Split(u"::/a.htm", chmPath, topicPath));
  EXPECT_FALSE(msits_url::Split(u"   ", chmPath, topicPath));
  EXPECT_EQ(chmPath, u"kept.chm");
  EXPECT_EQ(topicPath, u"kept.htm");
}

}  // namespace

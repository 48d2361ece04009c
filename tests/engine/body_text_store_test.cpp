// Body text kept of summarised pages: handed out only for the file version it was
// read from, within the store's budget, and giving the summaries a fresh read gives.
#include "engine/body_text_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "platform/file_identity.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Fixes every field but the inode and the change time, so two identities differ only where a test
// makes them: Version(1) and Version(1, 2) agree in device, inode, size and modification time.
platform::FileIdentity Version(ino_t inode, int64_t changed = 1) {
  platform::FileIdentity identity;
  identity.device = 7;
  identity.inode = inode;
  identity.size = 1000;
  identity.modifiedNanoseconds = 5;
  identity.changedNanoseconds = changed;
  return identity;
}

// A char16_t takes two bytes, so Text(1000) holds 2,000 bytes of characters and Text(1500) holds
// 3,000; the budget test relies on these sizes.
BodyTextStore::Text Text(size_t characters) {
  return std::make_shared<const KeptBodyText>(KeptBodyText{std::u16string(characters, u'x'), 1033});
}

TEST(BodyTextStore, TextIsHandedOutOnlyForItsFileVersionAndPage) {
  BodyTextStore store;
  store.Add(Version(1), u"a.htm", Text(10));
  // Fatal on purpose: the next line dereferences what Find returns, so a null pointer has to end
  // the test here.
  ASSERT_NE(store.Find(Version(1), u"a.htm"), nullptr);
  EXPECT_EQ(store.Find(Version(1), u"a.htm")->text, std::u16string(10, u'x'));
  EXPECT_EQ(store.Find(Version(1), u"b.htm"), nullptr);
  EXPECT_EQ(store.Find(Version(2), u"a.htm"), nullptr);
  // Rewritten in place with the old modification time: only the change time differs.
  EXPECT_EQ(store.Find(Version(1, 2), u"a.htm"), nullptr);
}

TEST(BodyTextStore, ForgetsTheLeastRecentlyUsedBeyondItsBudget) {
  // Each text takes 2,000 bytes of characters and some of bookkeeping: four fit.
  BodyTextStore store(10000);
  store.Add(Version(1), u"1.htm", Text(1000));
  store.Add(Version(1), u"2.htm", Text(1000));
  store.Add(Version(1), u"3.htm", Text(1000));
  store.Add(Version(1), u"4.htm", Text(1000));
  // Four texts come to 8,000 bytes of characters, which leaves 2,000 for bookkeeping. A fifth
  // would bring the characters alone to 10,000, so it cannot fit beside the others.
  ASSERT_EQ(store.TextCount(), 4u);
  // Find counts as a use. From the oldest on, the order is now 2, 3, 4, 1, so the next Add has to
  // drop 2.htm and not 1.htm, which was added first.
  ASSERT_NE(store.Find(Version(1), u"1.htm"), nullptr);  // now the most recent
  store.Add(Version(1), u"5.htm", Text(1000));
  EXPECT_EQ(store.TextCount(), 4u);
  EXPECT_LE(store.ByteCount(), 10000u);
  EXPECT_EQ(store.Find(Version(1), u"2.htm"), nullptr);
  EXPECT_NE(store.Find(Version(1), u"1.htm"), nullptr);
  EXPECT_NE(store.Find(Version(1), u"5.htm"), nullptr);

  // A text of more than a quarter of the budget is not kept at all.
  store.Add(Version(1), u"big.htm", Text(1500));
  // A quarter of the budget is 2,500 bytes and this text has 3,000. The count still being four
  // shows that no other text was dropped to make room for it.
  EXPECT_EQ(store.Find(Version(1), u"big.htm"), nullptr);
  EXPECT_EQ(store.TextCount(), 4u);
}

// Both pages of the compiled file contain "lamp", so the query gives two hits. The wording of
// lamp.htm is left to each test, which lets a summary tell which version of the file it came from.
class KeptBodyTextTest : public ::testing::Test {
 protected:
  static fs::path Compile(const fs::path& folder, const std::string& lampText) {
    testing_support::FixtureChm chm;
    chm.name = "texts";
    chm.topics = {{"lamp.htm", "Lamp", "<h1>Lamp</h1>\n<p>" + lampText + "</p>\n"},
                  {"desk.htm", "Desk", "<h1>Desk</h1>\n<p>A desk with a lamp on it and a drawer below.</p>\n"}};
    return testing_support::CompileChm(folder, chm);
  }

  static std::vector<RESULTS_SET> Search(CHMParser& engine) {
    std::vector<RESULTS_SET> results;
    engine.Search({u"lamp", 0, 0, 0, u"", false}, results);
    return results;
  }

  // Takes the first hit whose URL contains the page name. The text returned when there is none
  // contains neither "shines" nor "glows", so a missing hit fails the tests that look for those
  // words.
  static std::u16string SummaryOf(const std::vector<RESULTS_SET>& results, const char16_t* page) {
    for (const RESULTS_SET& result : results) {
      if (result.url.find(page) != std::u16string::npos) return result.summary;
    }
    return u"(no such result)";
  }

  TempDir dir;
};

TEST_F(KeptBodyTextTest, SummariesFromKeptTextAreThoseOfAFreshRead) {
  const fs::path path = Compile(dir.path() / "one", "The lamp shines over the whole of the room at night.");
  CHMParser plain;
  CHMParser keeping;
  // Only this engine keeps facts; the other stays at the default, which is off, and so gives the
  // summaries of a fresh read to compare with.
  keeping.KeepFileFacts(true);
  ASSERT_TRUE(plain.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  ASSERT_TRUE(keeping.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  const std::vector<RESULTS_SET> expected = Search(plain);
  ASSERT_EQ(expected.size(), 2u);
  // Empty summaries would equal each other and prove nothing about the kept text.
  ASSERT_FALSE(expected[0].summary.empty());

  // The shared store belongs to the whole process and may already hold texts from other tests, so
  // the checks compare counts before and after instead of expecting a fixed number.
  const size_t keptBefore = BodyTextStore::Shared().TextCount();
  const std::vector<RESULTS_SET> first = Search(keeping);
  EXPECT_GE(BodyTextStore::Shared().TextCount(), keptBefore + 2);
  // The first search has to read the pages and leaves their text in the store; the second can use
  // what was kept. Comparing both with the plain engine covers the two ways to a summary.
  const std::vector<RESULTS_SET> second = Search(keeping);
  for (const std::vector<RESULTS_SET>* actual : {&first, &second}) {
    ASSERT_EQ(actual->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ((*actual)[i].url, expected[i].url);
      EXPECT_EQ((*actual)[i].summary, expected[i].summary);
    }
  }
  // An engine that keeps nothing adds nothing.
  const size_t keptNow = BodyTextStore::Shared().TextCount();
  Search(plain);
  EXPECT_EQ(BodyTextStore::Shared().TextCount(), keptNow);
}

TEST_F(KeptBodyTextTest, AnotherVersionOfTheFileIsReadAfresh) {
  const fs::path path = Compile(dir.path() / "one", "The lamp shines over the whole of the room at night.");
  CHMParser engine;
  engine.KeepFileFacts(true);
  ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  // This search also puts the old text into the store. Without it, the search after the rename
  // would have nothing outdated to hand out.
  EXPECT_NE(SummaryOf(Search(engine), u"lamp.htm").find(u"shines"), std::u16string::npos);

  // The new version takes the old one's name.
  const fs::path other = Compile(dir.path() / "two", "The lamp glows softly in the corner of the hall all day.");
  // The path now names a file with another identity. SetSearchSet is not called again, so the
  // search itself has to notice the change.
  fs::rename(other, path);
  EXPECT_NE(SummaryOf(Search(engine), u"lamp.htm").find(u"glows"), std::u16string::npos);
}

}  // namespace

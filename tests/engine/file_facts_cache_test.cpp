// Facts kept of a file between searches hold only while the file is unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "engine/file_facts_cache.h"
#include "platform/file_identity.h"
#include "platform/wide_string.h"
#include "same_hits.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Reads in binary mode, so the offsets found in the string are those in the file. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` over the file in place and gives it back its modification time,
// as `touch -r` would: only the status-change time tells the versions apart.
void RewriteKeepingModificationTime(const fs::path& path, const std::string& bytes) {
  // Has to be read before the write, which sets a new modification time.
  const fs::file_time_type modified = fs::last_write_time(path);
  {
    // Opening for both input and output neither truncates nor replaces the file, so its inode
    // stays. Bytes past the end of shorter content would stay too, so callers pass content of the
    // old length: "version one" and "version two" both have 11 characters.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Has to follow the end of the block above: closing the stream writes out its buffer, which
  // would change the modification time again.
  fs::last_write_time(path, modified);
}

platform::FileIdentity IdentityOf(const fs::path& path) {
  platform::FileIdentity identity;
  EXPECT_TRUE(platform::IdentityOfPath(path.string(), identity));
  return identity;
}

TEST(FileFactsCache, TopicCountHoldsUntilTheFileChanges) {
  TempDir dir;
  const fs::path file = dir.Write("a.chm", "version one");
  FileFactsCache cache;
  cache.AddTopicCount(file.string(), u"", IdentityOf(file), 42);
  EXPECT_EQ(cache.TopicCount(file.string(), u""), 42);
  // A count is found only under both the file path and the contents path it was added with. An
  // unknown pair gives no value, which differs from a count of zero.
  EXPECT_EQ(cache.TopicCount(file.string(), u"/other.hhc"), std::nullopt);
  EXPECT_EQ(cache.TopicCount((dir.path() / "b.chm").string(), u""), std::nullopt);

  RewriteKeepingModificationTime(file, "version two");
  EXPECT_EQ(cache.TopicCount(file.string(), u""), std::nullopt);
}

// The count belongs to a version that is gone by the time it is added, as when a file changes
// while it is being read. Kept under the current version, 42 would be handed out for content it
// was never read from.
TEST(FileFactsCache, CountReadFromAnEarlierVersionIsNotKept) {
  TempDir dir;
  const fs::path file = dir.Write("a.chm", "version one");
  const platform::FileIdentity readFrom = IdentityOf(file);
  RewriteKeepingModificationTime(file, "version two");
  FileFactsCache cache;
  cache.AddTopicCount(file.string(), u"", readFrom, 42);
  EXPECT_EQ(cache.TopicCount(file.string(), u""), std::nullopt);
  EXPECT_EQ(cache.FileCount(), 0u);
}

// Two of the three pages contain "lamp", so a search for it gives two hits for as long as the file
// is accepted.
class KeptFileFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::FixtureChm chm;
    chm.name = "kept";
    chm.topics = {{"lamp.htm", "Lamp", "<p>The lamp shines.</p>"}, {"desk.htm", "Desk", "<p>A desk lamp.</p>"}};
    chm.topics.push_back({"chair.htm", "Chair", "<p>A chair.</p>"});
    path = testing_support::CompileChm(dir.path(), chm);
  }

  size_t Hits(CHMParser& engine, const char16_t* query) {
    std::vector<RESULTS_SET> results;
    engine.Search({query, 0, 0, 0, u"", false}, results);
    return results.size();
  }

  TempDir dir;
  fs::path path;
};

TEST_F(KeptFileFactsTest, OffUnlessAskedFor) {
  CHMParser engine;
  EXPECT_FALSE(engine.KeepsFileFacts());
  engine.KeepFileFacts(true);
  EXPECT_TRUE(engine.KeepsFileFacts());
  engine.KeepFileFacts(false);
  EXPECT_FALSE(engine.KeepsFileFacts());
}

TEST_F(KeptFileFactsTest, SearchesGiveTheSameHitsWithAndWithoutKeptFacts) {
  CHMParser plain;
  CHMParser keeping;
  keeping.KeepFileFacts(true);
  ASSERT_TRUE(plain.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  ASSERT_TRUE(keeping.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  // The first round fills the kept facts and the second can use them, so the hits are compared in
  // both states.
  for (int round = 0; round < 2; ++round) {
    std::vector<RESULTS_SET> expected;
    std::vector<RESULTS_SET> actual;
    plain.Search({u"lamp", 0, 0, 0, u"", false}, expected);
    keeping.Search({u"lamp", 0, 0, 0, u"", false}, actual);
    ASSERT_EQ(actual.size(), 2u);
    engine_testing::ExpectSameHits(actual, expected);
  }
}

// A directory entry naming a content section that does not exist makes the
// container check refuse the file; the byte changed keeps the file's size.
TEST_F(KeptFileFactsTest, FileRewrittenWithItsOldModificationTimeIsCheckedAgain) {
  CHMParser engine;
  engine.KeepFileFacts(true);
  ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  // Makes the engine accept the file and keep its facts first; only then can the later search show
  // whether the check is repeated.
  ASSERT_EQ(Hits(engine, u"lamp"), 2u);

  std::string bytes = ReadAll(path);
  // A directory entry holds the length of its name, the name, and then the section number.
  // "/lamp.htm" has 9 characters, hence the byte 9 in front, and the section number is 10 bytes
  // after the start of the match. Including the length avoids a match inside a longer name.
  const std::string entryName = std::string(1, '\x09') + "/lamp.htm";
  const size_t at = bytes.find(entryName);
  ASSERT_NE(at, std::string::npos);
  const size_t section = at + entryName.size();
  ASSERT_LE(static_cast<unsigned char>(bytes[section]), 1);
  bytes[section] = '\x02';
  const platform::FileIdentity before = IdentityOf(path);
  RewriteKeepingModificationTime(path, bytes);
  const platform::FileIdentity after = IdentityOf(path);
  // If the modification time or the size differed, the rewrite could be noticed by that alone, and
  // the test would say nothing about the change time.
  ASSERT_EQ(after.modifiedNanoseconds, before.modifiedNanoseconds);
  ASSERT_EQ(after.size, before.size);

  EXPECT_EQ(Hits(engine, u"lamp"), 0u);
}

}  // namespace

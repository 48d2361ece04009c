// The process's store of what searches read of topic tables, and the engines that
// keep file facts searching through it: the same answers as reading the tables
// afresh, only for the file version they were read from, within a byte budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chm/kept_topic_tables.h"
#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "engine/topic_table_store.h"
#include "fts/fts_index_builder.h"
#include "platform/file_identity.h"
#include "platform/wide_string.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

platform::FileIdentity IdentityOf(const fs::path& path) {
  platform::FileIdentity identity;
  EXPECT_TRUE(platform::IdentityOfPath(path.string(), identity));
  return identity;
}

// Writes `bytes` over the file in place and gives it back its modification time:
// only the status-change time tells the versions apart.
void RewriteKeepingModificationTime(const fs::path& path, const std::string& bytes) {
  const fs::file_time_type modified = fs::last_write_time(path);
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::last_write_time(path, modified);
}

// A search's additions: one piece of `pieceBytes` bytes and the topics numbered.
KeptTopicTables Additions(size_t pieceBytes, const std::vector<uint64_t>& topics = {}) {
  KeptTopicTables search;
  search.AddPiece(TablePieceKey{1, 0, pieceBytes, 0}, std::make_shared<const std::string>(pieceBytes, 'p'));
  for (const uint64_t topic : topics) search.AddTopic(topic, {u"Title", u"Path.htm"});
  return search;
}

class TopicTableStoreTest : public testing::Test {
 protected:
  fs::path File(const std::string& name) { return dir.Write(name, "version one of " + name); }
  void Add(TopicTableStore& store, const fs::path& file, size_t pieceBytes) {
    KeptTopicTables search = Additions(pieceBytes);
    store.Add(file.string(), IdentityOf(file), search);
  }
  bool Kept(TopicTableStore& store, const fs::path& file) {
    return store.Find(file.string(), IdentityOf(file)) != nullptr;
  }

  TempDir dir;
};

TEST_F(TopicTableStoreTest, HandsOutWhatWasKeptOnlyForTheVersionItWasReadFrom) {
  TopicTableStore store;
  const fs::path file = File("a.chm");
  const platform::FileIdentity first = IdentityOf(file);
  KeptTopicTables search = Additions(100, {0, 2});
  store.Add(file.string(), first, search);
  const std::shared_ptr<const TopicTablesKept> kept = store.Find(file.string(), first);
  ASSERT_NE(kept, nullptr);
  KeptTopicTables next(kept);
  ASSERT_NE(next.FindTopic(2), nullptr);
  EXPECT_EQ(next.FindTopic(2)->path, u"Path.htm");
  EXPECT_EQ(next.FindTopic(1), nullptr);
  EXPECT_NE(next.FindPiece(TablePieceKey{1, 0, 100, 0}), nullptr);
  EXPECT_EQ(next.FindPiece(TablePieceKey{1, 0, 101, 0}), nullptr);
  EXPECT_EQ(store.Find((dir.path() / "b.chm").string(), first), nullptr);

  RewriteKeepingModificationTime(file, "version two of a.chm");
  EXPECT_EQ(store.Find(file.string(), IdentityOf(file)), nullptr);
  // Read from the first version, which the path no longer names: not kept.
  KeptTopicTables stale = Additions(100);
  store.Add(file.string(), first, stale);
  EXPECT_EQ(store.Find(file.string(), IdentityOf(file)), nullptr);
  // The new version's pieces replace the old version's.
  Add(store, file, 50);
  EXPECT_TRUE(Kept(store, file));
  EXPECT_EQ(store.FileCount(), 1u);
  EXPECT_EQ(store.Find(file.string(), first), nullptr);
}

TEST_F(TopicTableStoreTest, WhatTwoSearchesReadIsKeptOnce) {
  TopicTableStore store;
  const fs::path file = File("a.chm");
  KeptTopicTables one = Additions(100, {0, 1});
  KeptTopicTables two = Additions(100, {1, 2});
  store.Add(file.string(), IdentityOf(file), one);
  const size_t afterOne = store.ByteCount();
  store.Add(file.string(), IdentityOf(file), two);
  const std::shared_ptr<const TopicTablesKept> kept = store.Find(file.string(), IdentityOf(file));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->pieces.size(), 1u);
  ASSERT_EQ(kept->topics.size(), 3u);
  size_t records = 0;
  for (const auto& batch : kept->topicBatches) records += batch->size();
  EXPECT_EQ(records, 3u);
  EXPECT_GT(store.ByteCount(), afterOne);
  EXPECT_LT(store.ByteCount(), 2 * afterOne);
}

TEST_F(TopicTableStoreTest, OverItsBudgetForgetsWholeFilesLeastRecentlyUsedFirst) {
  TopicTableStore store(1000);
  const fs::path a = File("a.chm");
  const fs::path b = File("b.chm");
  const fs::path c = File("c.chm");
  Add(store, a, 400);
  Add(store, b, 400);
  ASSERT_TRUE(Kept(store, a));  // now used after b
  Add(store, c, 400);
  EXPECT_TRUE(Kept(store, a));
  EXPECT_FALSE(Kept(store, b));
  EXPECT_TRUE(Kept(store, c));
  EXPECT_LE(store.ByteCount(), 1000u);

  // More of a: c, used longest ago, goes.
  Add(store, a, 300);
  KeptTopicTables more;
  more.AddPiece(TablePieceKey{1, 0, 400, 65536}, std::make_shared<const std::string>(300, 'q'));
  store.Add(a.string(), IdentityOf(a), more);
  EXPECT_TRUE(Kept(store, a));
  EXPECT_FALSE(Kept(store, c));
  EXPECT_EQ(store.FileCount(), 1u);

  // A file that alone needs more than the budget is not kept, nor what was
  // kept of it before.
  KeptTopicTables huge = Additions(1001);
  store.Add(a.string(), IdentityOf(a), huge);
  EXPECT_FALSE(Kept(store, a));
  EXPECT_EQ(store.ByteCount(), 0u);
}

std::string Dump(const std::vector<RESULTS_SET>& results) {
  std::string dump;
  for (const RESULTS_SET& r : results) {
    dump += platform::Utf16ToUtf8(r.chmTitle) + "|" + platform::Utf16ToUtf8(r.topicTitle) + "|" +
            platform::Utf16ToUtf8(r.url) + "|" + std::to_string(r.rank) + "|" + platform::Utf16ToUtf8(r.summary) + "\n";
  }
  return dump;
}

std::string SearchDump(CHMParser& engine, const char16_t* query, uint32_t flags) {
  std::vector<RESULTS_SET> results;
  engine.Search({query, flags, 0, 0, u"", false}, results);
  return Dump(results);
}

// Engines that keep file facts, searching one after the other and so through what
// the other kept, find what an engine that keeps nothing finds.
void ExpectSameAnswersKeptOrNot(const fs::path& chm, const std::vector<std::pair<const char16_t*, uint32_t>>& queries) {
  CHMParser plain;
  CHMParser keeping[2];
  ASSERT_TRUE(plain.SetSearchSet(platform::Utf8ToUtf16(chm.string())));
  for (CHMParser& engine : keeping) {
    engine.KeepFileFacts(true);
    ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(chm.string())));
  }
  std::vector<std::string> expected;
  for (const auto& [query, flags] : queries) expected.push_back(SearchDump(plain, query, flags));
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < queries.size(); ++i) {
      const auto& [query, flags] = queries[i];
      for (CHMParser& engine : keeping) {
        EXPECT_EQ(SearchDump(engine, query, flags), expected[i]) << platform::Utf16ToUtf8(query) << " " << flags;
      }
    }
  }
  EXPECT_NE(std::count(expected.begin(), expected.end(), std::string()), static_cast<ptrdiff_t>(expected.size()))
      << chm;
}

TEST(KeptTopicTablesInSearches, SameAnswersAsReadingTheTablesAfresh) {
  TempDir dir;
  testing_support::FixtureChm chm;
  chm.name = "tables";
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    chm.topics.push_back({"page" + n + ".htm", "Lamp " + n, "<p>lamp number " + n + " shines on desk " +
                                                                std::to_string(i % 7) + " lamplight</p>"});
  }
  ExpectSameAnswersKeptOrNot(testing_support::CompileChm(dir.path(), chm),
                             {{u"lamp", 0}, {u"la", SEARCH_PREFIX_MATCH}, {u"desk 3", 0}, {u"lamp", SEARCH_TITLES_ONLY},
                              {u"n", SEARCH_PREFIX_MATCH}, {u"shines", SEARCH_STEMMING}});
}

TEST(KeptTopicTablesInSearches, SameAnswersOnRealHelpFiles) {
  const fs::path corpus = CHMSEARCH_CORPUS_DIR;
  if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  const std::vector<std::pair<const char16_t*, uint32_t>> queries = {
      {u"the", 0}, {u"co", SEARCH_PREFIX_MATCH}, {u"help", SEARCH_TITLES_ONLY},
      {u"\u7e67", 0}, {u"\u6d93", SEARCH_PREFIX_MATCH}};
  for (const char* name : {"htmlhelp_sdk/htmlhelp.chm", "ja-JP_DirectX2DLibrary_Help.chm", "zh-CN_7-zip.chm",
                           "de-DE_ConnectMyPrinter_Hilfe.chm"}) {
    SCOPED_TRACE(name);
    ExpectSameAnswersKeptOrNot(corpus / name, queries);
  }
}

// A file rewritten in place with its modification time put back gives the new
// file's titles, not those kept of the old one. The tables are stored
// uncompressed, so a title can be changed byte for byte.
TEST(KeptTopicTablesInSearches, FileRewrittenWithItsOldModificationTimeIsReadAfresh) {
  TempDir dir;
  testing_support::ChmWriter writer;
  fts_testing::AddTopicTables(writer, {{"Brass Lamp", "lamp.htm"}, {"Oak Desk", "desk.htm"}});
  writer.AddFile("/$FIftiMain", fts_testing::BuildIndex({{"lamp", 0, {{0, {1}}, {1, {2}}}}}).bytes);
  writer.AddFile("/#SYSTEM", fts_testing::SystemWithLcid(1033));
  const fs::path path = dir.path() / "rewritten.chm";
  writer.WriteTo(path);

  CHMParser engine;
  engine.KeepFileFacts(true);
  ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16(path.string())));
  const std::string before = SearchDump(engine, u"lamp", 0);
  ASSERT_NE(before.find("|Brass Lamp|"), std::string::npos) << before;
  ASSERT_NE(TopicTableStore::Shared().Find(path.string(), IdentityOf(path)), nullptr);
  ASSERT_EQ(SearchDump(engine, u"lamp", 0), before);

  std::string bytes = testing_support::ReadWholeFile(path);
  const size_t at = bytes.find("Brass Lamp");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 5, "Steel");
  RewriteKeepingModificationTime(path, bytes);

  const std::string after = SearchDump(engine, u"lamp", 0);
  EXPECT_NE(after.find("|Steel Lamp|"), std::string::npos) << after;
  EXPECT_EQ(after.find("Brass"), std::string::npos) << after;
}

}  // namespace

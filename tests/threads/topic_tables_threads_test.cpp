// Topic tables read all at once, shared out over threads that each open the file
// again, answer as the tables read piece by piece on one thread do.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

TEST(TopicTablesOnThreads, PiecesReadOnSeveralThreadsGiveTheSameTopics) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm = testing_support::SimpleChm("tables");
  for (int i = 0; i < 60; ++i) {
    chm.topics.push_back({"t" + std::to_string(i) + ".htm", "Topic number " + std::to_string(i), "<p>Text.</p>"});
  }
  const std::filesystem::path path = testing_support::CompileChm(dir.path(), chm);
  CHMFile file;
  ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(path.string())));
  TopicTableUnits units;
  ASSERT_TRUE(ResolveTopicTables(file, units));
  TopicTables tables(file, units);
  // Every piece its own share: the four tables go to as many threads.
  tables.ReadAllPieces(0, 1);
  const uint64_t count = units.topics.length / 16;
  ASSERT_GT(count, 60u);
  for (uint64_t topic = 0; topic < count; ++topic) {
    std::u16string title;
    std::u16string topicPath;
    ASSERT_TRUE(ResolveTopic(file, units, topic, title, topicPath)) << topic;
    const ResolvedTopic* resolved = tables.Resolve(topic);
    ASSERT_NE(resolved, nullptr) << topic;
    EXPECT_EQ(resolved->title, title) << topic;
    EXPECT_EQ(resolved->path, topicPath) << topic;
  }
}

}  // namespace

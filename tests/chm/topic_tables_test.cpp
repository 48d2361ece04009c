// TopicTables, which a search resolves topics through, against ResolveTopic, which
// reads the tables afresh for each topic: the same answer for every topic number,
// asked in any order and again, and with what an earlier search kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace {

using testing_support::AppendU32;
using testing_support::ChmWriter;
using testing_support::TempDir;

// Every topic number of the tables and a few past them, shuffled, each twice.
std::vector<uint64_t> TopicNumbersToAsk(const TopicTableUnits& units, uint32_t seed) {
  const uint64_t count = units.topics.length / 16;
  std::vector<uint64_t> numbers;
  for (uint64_t t = 0; t < count + 3; ++t) {
    numbers.push_back(t);
    numbers.push_back(t);
  }
  numbers.push_back(~uint64_t{0});
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
  return numbers;
}

enum class Keeping {
  kNothing,
  // An earlier search resolved some of the topics, and the search compared takes
  // them and the pieces it read from there.
  kFromAnEarlierSearch,
  // Every piece read at once, shared out over threads, before any topic is asked.
  kAllPiecesFirst,
};

// What a search that met the topics `numbers[0]`, `numbers[2]`, ... kept.
std::shared_ptr<const TopicTablesKept> KeptByAnEarlierSearch(const CHMFile& file, const TopicTableUnits& units,
                                                             const std::vector<uint64_t>& numbers) {
  KeptTopicTables earlier;
  TopicTables tables(file, units, &earlier);
  for (size_t i = 0; i < numbers.size(); i += 2) tables.Resolve(numbers[i]);
  return earlier.Merged(nullptr);
}

// Compares the two ways over the whole file; returns how many topics resolved.
size_t ExpectSameTopics(const std::filesystem::path& chm, uint32_t seed, Keeping keeping = Keeping::kNothing) {
  CHMFile file;
  EXPECT_TRUE(file.Open(platform::Utf8ToUtf16(chm.string())));
  TopicTableUnits units;
  if (!ResolveTopicTables(file, units)) {
    ADD_FAILURE() << "no topic tables in " << chm;
    return 0;
  }
  const std::vector<uint64_t> numbers = TopicNumbersToAsk(units, seed);
  std::optional<KeptTopicTables> kept;
  if (keeping == Keeping::kFromAnEarlierSearch) kept.emplace(KeptByAnEarlierSearch(file, units, numbers));
  TopicTables tables(file, units, kept ? &*kept : nullptr);
  if (keeping == Keeping::kAllPiecesFirst) tables.ReadAllPieces(0, 64 * 1024);
  size_t resolved = 0;
  for (const uint64_t topic : numbers) {
    std::u16string title;
    std::u16string path;
    const bool expected = ResolveTopic(file, units, topic, title, path);
    const ResolvedTopic* got = tables.Resolve(topic);
    EXPECT_EQ(got != nullptr, expected) << "topic " << topic;
    if (got == nullptr || !expected) continue;
    ++resolved;
    EXPECT_EQ(got->title, title) << "topic " << topic;
    EXPECT_EQ(got->path, path) << "topic " << topic;
  }
  return resolved;
}

// Tables larger than a kept piece, with strings that run across piece boundaries,
// titles that cannot be read, URL entries outside their tables and a last topic
// entry cut short.
class CraftedTopicTables : public testing::Test {
 protected:
  void AddTopics(size_t count, size_t pathLength, uint32_t seed) {
    std::mt19937 random(seed);
    std::string topics;
    std::string strings(1, '\0');
    std::string urlTable;
    std::string urlStrings;
    for (size_t t = 0; t < count; ++t) {
      std::string path = "html/T" + std::to_string(t) + "/";
      path.resize(pathLength + random() % 64, static_cast<char>('a' + t % 26));
      const uint32_t urlStringAt = static_cast<uint32_t>(urlStrings.size());
      AppendU32(urlStrings, 0);
      AppendU32(urlStrings, 0);
      urlStrings += path;
      urlStrings += '\0';
      const uint32_t urlEntryAt = static_cast<uint32_t>(urlTable.size());
      AppendU32(urlTable, 0);
      AppendU32(urlTable, 0);
      AppendU32(urlTable, urlStringAt);
      uint32_t titleAt = static_cast<uint32_t>(strings.size());
      strings += "Title " + std::string(random() % 1500, 'x') + std::to_string(t);
      strings += '\0';
      switch (t % 17) {
        case 3: titleAt = 0xFFFFFFFF; break;  // "Untitled in index"
        case 5: titleAt = 0; break;           // an empty title
        default: break;
      }
      AppendU32(topics, 0);
      AppendU32(topics, titleAt);
      AppendU32(topics, t % 23 == 7 ? 0xFFFFFFF0u : urlEntryAt);  // outside the URL table
      AppendU32(topics, 0);
    }
    // A URL entry whose string offset lies past the URL strings.
    AppendU32(urlTable, 0);
    AppendU32(urlTable, 0);
    AppendU32(urlTable, static_cast<uint32_t>(urlStrings.size() + 100));
    AppendU32(topics, 0);
    AppendU32(topics, 1);
    AppendU32(topics, static_cast<uint32_t>(urlTable.size() - 12));
    AppendU32(topics, 0);
    topics += std::string("\0\0\0\0\1\0\0\0\0\0\0\0", 12);  // a last entry of 12 bytes, not 16
    writer.AddFile("/#TOPICS", topics);
    writer.AddFile("/#STRINGS", strings);
    writer.AddFile("/#URLTBL", urlTable);
    writer.AddFile("/#URLSTR", urlStrings);
  }

  std::filesystem::path Build() {
    const auto path = dir.path() / "tables.chm";
    writer.WriteTo(path);
    return path;
  }

  TempDir dir;
  ChmWriter writer;
};

TEST_F(CraftedTopicTables, SameAsResolvingEachTopicAfresh) {
  // Sizes chosen so the tables start at different places within a piece.
  const struct {
    size_t topics;
    size_t pathLength;
  } cases[] = {{1, 10}, {40, 30}, {300, 200}, {900, 1100}};
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.topics << " topics");
    writer = ChmWriter();
    writer.AddFile("/#SYSTEM", std::string(4, '\0'));
    writer.AddFile("/a.htm", std::string(seed * 7919, 'p'));
    AddTopics(c.topics, c.pathLength, seed);
    const std::filesystem::path chm = Build();
    EXPECT_GT(ExpectSameTopics(chm, seed), 0u);
    EXPECT_GT(ExpectSameTopics(chm, seed, Keeping::kFromAnEarlierSearch), 0u);
    EXPECT_GT(ExpectSameTopics(chm, seed, Keeping::kAllPiecesFirst), 0u);
    ++seed;
  }
}

// Real files, whose tables are compressed.
TEST(CorpusTopicTables, SameAsResolvingEachTopicAfresh) {
  const std::filesystem::path corpus = CHMSEARCH_CORPUS_DIR;
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  uint32_t seed = 7;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".chm") continue;
    SCOPED_TRACE(entry.path().string());
    CHMFile probe;
    TopicTableUnits units;
    if (!probe.Open(platform::Utf8ToUtf16(entry.path().string())) || !ResolveTopicTables(probe, units)) continue;
    probe.Close();
    EXPECT_GT(ExpectSameTopics(entry.path(), seed), 0u);
    EXPECT_GT(ExpectSameTopics(entry.path(), seed, Keeping::kFromAnEarlierSearch), 0u);
    EXPECT_GT(ExpectSameTopics(entry.path(), seed++, Keeping::kAllPiecesFirst), 0u);
  }
}

}  // namespace

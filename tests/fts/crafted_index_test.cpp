// Lookups in indexes whose bytes the test wrote: the leaf scan's rules, location
// decoding, and damaged indexes that must end cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/chmsearch.h"
#include "chmfile.h"
#include "fts_index_builder.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace {

using fts_testing::BuildIndex;
using fts_testing::BuiltIndex;
using fts_testing::TestDocument;
using fts_testing::TestTopic;
using fts_testing::TestWord;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using testing_support::ChmWriter;
using testing_support::PutU32At;
using testing_support::TempDir;

// One document entry per word: word i occurs at position 1 of topic i.
std::vector<TestWord> OneTopicPerWord(const std::vector<std::string>& words) {
  // The number in a document entry is the distance from the previous topic of the same list. Each
  // list here has one entry, so the distance is the topic number itself. The words are context 0,
  // which means text rather than title.
  std::vector<TestWord> entries;
  for (size_t i = 0; i < words.size(); ++i) entries.push_back({words[i], 0, {{i, {1}}}});
  return entries;
}

// A test calls Write and then Search, which opens the file written last. Results gather in one set
// across searches, so a test that wants a fresh answer clears the set first.
class CraftedIndex : public ::testing::Test {
 protected:
  // Writes a CHM file with `index` as its full-text index and `topics` as its topic tables.
  void Write(const std::string& index, const std::vector<TestTopic>& topics = fts_testing::NumberedTopics(8)) {
    ChmWriter writer;
    writer.AddFile("/$FIftiMain", index);
    fts_testing::AddTopicTables(writer, topics);
    // Each call takes a new name, so a test can write several indexes without overwriting an
    // earlier file.
    path_ = dir_.path() / ("crafted" + std::to_string(++written_) + ".chm");
    writer.WriteTo(path_);
  }

  // Looks `keyword` up as keyword record m of K; the set it fills is `set_`.
  bool Search(const std::string& keyword, uint32_t flags = 0, int32_t m = 0, int32_t k = 1) {
    // The return value tells whether the index could be searched, not whether the word was found:
    // a word that is not there gives true and adds nothing to the set.
    CHMFile file;
    EXPECT_TRUE(file.Open(Utf8ToUtf16(path_.string())));
    return file.SearchIndex(Utf8ToUtf16(keyword), set_, m, k, flags);
  }

  // The paths of the set, space-separated.
  std::string Paths() const {
    std::string paths;
    for (const CSRTopicInfo& topic : set_.Topics()) paths += (paths.empty() ? "" : " ") + Utf16ToUtf8(topic.path);
    return paths;
  }

  // The checked access throws when the set is shorter than expected, so the test fails instead of
  // reading past the end.
  const CSRTopicInfo& Topic(size_t index) const { return set_.Topics().at(index); }

  TempDir dir_;
  std::filesystem::path path_;
  int written_ = 0;
  CSRTopicInfoArr set_;
};

// Whole words match without regard to case, so "Apple" finds "apple", but a prefix is compared
// exactly and "Apple" then finds nothing. "apricot" sorts after every word here, so its scan reads
// the whole leaf and still succeeds with an empty set.
TEST_F(CraftedIndex, LeafScanRules) {
  const std::vector<std::string> words = {"apple", "apples", "applesauce", "apply"};
  struct Case {
    const char* keyword;
    uint32_t flags;
    const char* found;
  };
  for (const Case& c : {Case{"Apple", 0, "t0.htm"}, Case{"apple", SEARCH_PREFIX_MATCH, "t0.htm t1.htm t2.htm"},
                        Case{"Apple", SEARCH_PREFIX_MATCH, ""}, Case{"appl", SEARCH_PREFIX_MATCH,
                                                                    "t0.htm t1.htm t2.htm t3.htm"},
                        Case{"apricot", 0, ""}, Case{"apply", 0, "t3.htm"}}) {
    Write(BuildIndex(OneTopicPerWord(words)).bytes);
    set_.Clear();
    EXPECT_TRUE(Search(c.keyword, c.flags)) << c.keyword;
    EXPECT_EQ(Paths(), c.found) << c.keyword << " flags " << c.flags;
  }
}

TEST_F(CraftedIndex, TitlesOnlyPassesOverTextWords) {
  // The word "guide" has two entries, one for titles (context 1, topic 0) and one for text
  // (context 0, topic 1). Both searches have to leave out topics 1 and 2, whose words match but
  // stand in the text.
  std::vector<TestWord> words = OneTopicPerWord({"guide", "guide", "guides"});
  words[0].context = 1;
  words[2].context = 0;
  Write(BuildIndex(words).bytes);
  EXPECT_TRUE(Search("guide", SEARCH_TITLES_ONLY));
  EXPECT_EQ(Paths(), "t0.htm");
  set_.Clear();
  EXPECT_TRUE(Search("guid", SEARCH_TITLES_ONLY | SEARCH_PREFIX_MATCH));
  EXPECT_EQ(Paths(), "t0.htm");
}

TEST_F(CraftedIndex, StemmingFindsFormsThatAreNotNextToEachOther) {
  // "printable" and "printer" lie between the forms of "print", so the scan may not stop at the
  // first word that does not match. Nor may it start at the keyword: "print" and "printed" sort
  // before "printing".
  Write(BuildIndex(OneTopicPerWord({"print", "printable", "printed", "printer", "printing", "prints", "prism"}))
            .bytes);
  EXPECT_TRUE(Search("printing", SEARCH_STEMMING));
  EXPECT_EQ(Paths(), "t0.htm t2.htm t4.htm t5.htm");
}

TEST_F(CraftedIndex, LocationListsFillTheSet) {
  // Topics and positions are both stored as distances. In "body" the topics 5 and 5 + 3 = 8 come
  // out, and 3, 0, 4 become positions 3, 3, 7. Positions are kept in 16 bits, so 65535 + 2 wraps
  // round to 1.
  std::vector<TestWord> words = {
      {"body", 0, {{5, {3, 0, 4}}, {3, {65535, 2}}}},
      {"title", 1, {{5, {1, 2}}}},
  };
  // Topic 8 needs a table of nine topics; the default of eight ends at topic 7.
  std::vector<TestTopic> topics = fts_testing::NumberedTopics(9);
  Write(BuildIndex(words).bytes, topics);
  // Record 1 of 3 gives every topic three occurrence slots and fills the middle one.
  ASSERT_TRUE(Search("body", 0, 1, 3));
  ASSERT_EQ(Paths(), "t5.htm t8.htm");
  ASSERT_EQ(Topic(0).occurrences.size(), 3u);
  EXPECT_EQ(Topic(0).occurrences[1].count, 3);
  EXPECT_EQ(Topic(0).occurrences[1].positions, (std::vector<uint16_t>{3, 3, 7}));
  EXPECT_EQ(Topic(1).occurrences[1].positions, (std::vector<uint16_t>{65535, 1}));
  EXPECT_EQ(Topic(0).title, u"Topic 5");

  // Another record of the same query keeps what the first recorded.
  ASSERT_TRUE(Search("title", 0, 2, 3));
  EXPECT_EQ(Topic(0).occurrences[1].count, 3);
  // Two title occurrences at weight 8 each make 16.
  EXPECT_EQ(Topic(0).occurrences[2].count, 16);
  EXPECT_EQ(Topic(0).occurrences[2].positions, (std::vector<uint16_t>{1, 3}));
  // Record 0 was never searched, so its slot stays at zero.
  EXPECT_EQ(Topic(0).occurrences[0].count, 0);
}

TEST_F(CraftedIndex, TopicsWithoutPathOrTitle) {
  // Topic 1 has no path and topic 2 no title, and both are dropped. Topic 3 has no title either,
  // but its third field is set and it is kept under a substitute title.
  std::vector<TestTopic> topics = {{"Zero", "t0.htm"}, {"One", ""}, {"", "t2.htm"}, {"", "t3.htm", true},
                                   {"Four", "t4.htm"}};
  Write(BuildIndex({{"word", 0, {{0, {1}}, {1, {2}}, {1, {3}}, {1, {4}}, {1, {5}}}}}).bytes, topics);
  ASSERT_TRUE(Search("word"));
  EXPECT_EQ(Paths(), "t0.htm t3.htm t4.htm");
  EXPECT_EQ(Topic(1).title, u"Untitled in index");
  // The distances 0, 1, 1, 1, 1 reach topics 0 to 4, each with a position one above its number.
  // Position 5 for topic 4 shows that the codes of dropped topics are still read, as the later
  // entries depend on them.
  EXPECT_EQ(Topic(2).occurrences[0].positions, (std::vector<uint16_t>{5}));
}

TEST_F(CraftedIndex, LongTitlesAndPathsAreCut) {
  const std::string longPath = std::string(1500, 'p');
  Write(BuildIndex({{"word", 0, {{0, {1}}}}}).bytes, {{std::string(1500, 't'), longPath}});
  ASSERT_TRUE(Search("word"));
  // The path is cut to its first 1024 characters, and the title below to the same length.
  EXPECT_EQ(Utf16ToUtf8(Topic(0).path), longPath.substr(0, 1024));
  EXPECT_EQ(Topic(0).title.size(), 1024u);
}

TEST_F(CraftedIndex, WordsOfAHundredBytesAndMore) {
  // The word is 99 + 150 = 249 bytes long, and 250 with the "c" that tells the last word apart. As
  // a prefix it has to find both of these but not the single "a".
  const std::string longWord = std::string(99, 'a') + std::string(150, 'b');
  std::vector<TestWord> words = OneTopicPerWord({"a", longWord, longWord + "c"});
  Write(BuildIndex(words).bytes);
  ASSERT_TRUE(Search(longWord));
  EXPECT_EQ(Paths(), "t1.htm");
  set_.Clear();
  ASSERT_TRUE(Search(longWord, SEARCH_PREFIX_MATCH));
  EXPECT_EQ(Paths(), "t1.htm t2.htm");
}

// Damaged indexes: each lookup ends cleanly with what could be decoded before the damage.
TEST_F(CraftedIndex, UnsupportedScaleOrRootOffsetZeroFindNothing) {
  for (const size_t scaleAt : {0x1E, 0x20, 0x22}) {
    std::string index = BuildIndex(OneTopicPerWord({"word"})).bytes;
    // Each of these three header bytes is spoiled alone in a fresh index, so each has to be enough
    // to refuse the search.
    index[scaleAt] = 3;
    Write(index);
    EXPECT_FALSE(Search("word")) << scaleAt;
  }
  std::string index = BuildIndex(OneTopicPerWord({"word"})).bytes;
  // The root offset stands at 0x14 in the header.
  PutU32At(index, 0x14, 0);
  Write(index);
  EXPECT_FALSE(Search("word"));
  Write(index.substr(0, 49));
  EXPECT_FALSE(Search("word"));
  EXPECT_EQ(set_.GetCount(), 0);
}

TEST_F(CraftedIndex, FreeSpaceBeyondTheNode) {
  for (const uint16_t freeSpace : {uint16_t{0xFFFF}, uint16_t{4097}, uint16_t{4090}}) {
    BuiltIndex built = BuildIndex(OneTopicPerWord({"word"}));
    // The free space of a leaf is a two-byte number at offset 6, low byte first: 4090 is 0x0FFA,
    // written as FA and then 0F. Values this large leave no room for entries, so the leaf counts
    // as empty and the search still returns true.
    built.bytes[built.leafOffset + 6] = static_cast<char>(freeSpace & 0xFF);
    built.bytes[built.leafOffset + 7] = static_cast<char>(freeSpace >> 8);
    Write(built.bytes);
    EXPECT_TRUE(Search("word")) << freeSpace;
    EXPECT_EQ(set_.GetCount(), 0) << freeSpace;
  }
}

TEST_F(CraftedIndex, EntryRunningPastTheNode) {
  BuiltIndex built = BuildIndex(OneTopicPerWord({"alpha", "beta"}));
  // The last entry claims 254 stored bytes, far more than the node's entries hold.
  built.bytes[built.entryOffsets[1]] = static_cast<char>(0xFF);
  Write(built.bytes);
  EXPECT_TRUE(Search("b", SEARCH_PREFIX_MATCH));
  EXPECT_EQ(set_.GetCount(), 0);
  // The entry before the damaged one is intact and has to be found. The set is still empty here,
  // so it needs no clearing.
  EXPECT_TRUE(Search("alpha"));
  EXPECT_EQ(Paths(), "t0.htm");
}

TEST_F(CraftedIndex, EntrySharingMoreThanThePreviousWordHolds) {
  BuiltIndex built = BuildIndex(OneTopicPerWord({"alpha", "beta", "gamma"}));
  // The second byte of an entry says how many leading bytes it shares with the word before.
  // "alpha" has five, so 40 is impossible. The scan ends there, because "gamma" can only be
  // rebuilt from the word before it.
  built.bytes[built.entryOffsets[1] + 1] = 40;
  Write(built.bytes);
  EXPECT_TRUE(Search("gamma"));
  EXPECT_EQ(set_.GetCount(), 0);
}

TEST_F(CraftedIndex, ListClaimingMoreDocumentsThanItHolds) {
  // The last field is the claimed number of documents. Decoding stops when the real list runs out,
  // after topics 1 and 1 + 2 = 3.
  std::vector<TestWord> words = {{"word", 0, {{1, {1}}, {2, {2}}}, 1000000}};
  Write(BuildIndex(words).bytes);
  EXPECT_TRUE(Search("word"));
  EXPECT_EQ(Paths(), "t1.htm t3.htm");
}

TEST_F(CraftedIndex, ListClaimingMoreCodesThanItHolds) {
  // The last entry's codes run past the list; a middle entry claims more codes
  // than the whole list has bits.
  for (const std::vector<TestDocument>& documents :
       {std::vector<TestDocument>{{1, {1}}, {2, {5}, 50}},
        std::vector<TestDocument>{{1, {1}}, {2, {5}, int64_t{1} << 40}, {1, {1}}}}) {
    Write(BuildIndex({{"word", 0, documents}}).bytes);
    set_.Clear();
    EXPECT_TRUE(Search("word"));
    // Topic 3 is left out because its codes cannot be read to their end. In the second list the
    // entry after it is lost too, since its start is only known once those codes have been passed.
    EXPECT_EQ(Paths(), "t1.htm");
  }
}

TEST_F(CraftedIndex, ListOfFourGibibytesIsRefused) {
  std::vector<TestWord> words = OneTopicPerWord({"huge", "word"});
  // A size of 2^32 does not fit 32 bits and would turn into 0 if cut to them.
  words[0].claimedListSize = int64_t{1} << 32;
  Write(BuildIndex(words).bytes);
  EXPECT_TRUE(Search("huge"));
  EXPECT_EQ(set_.GetCount(), 0);
  // Refusing one list does not end the scan: the next entry of the same leaf is still found.
  EXPECT_TRUE(Search("word"));
  EXPECT_EQ(Paths(), "t1.htm");
}

TEST_F(CraftedIndex, TopicNumberPastTheTopicTable) {
  // With three topics, distances 1 and 1 reach topics 1 and 2. Adding 2^60 leaves the table, and
  // the last entry counts on from there, so it is past the end as well.
  Write(BuildIndex({{"word", 0, {{1, {1}}, {1, {1}}, {(uint64_t{1} << 60), {1}}, {1, {1}}}}}).bytes,
        fts_testing::NumberedTopics(3));
  EXPECT_TRUE(Search("word"));
  EXPECT_EQ(Paths(), "t1.htm t2.htm");
}

TEST_F(CraftedIndex, NextLeafPointingBackAtItself) {
  BuiltIndex built = BuildIndex(OneTopicPerWord({"alpha", "word"}));
  // A leaf begins with the offset of the next leaf, so this one makes a loop that every kind of
  // scan has to break.
  PutU32At(built.bytes, built.leafOffset, built.leafOffset);
  Write(built.bytes);
  for (const uint32_t flags : {0u, static_cast<uint32_t>(SEARCH_PREFIX_MATCH), static_cast<uint32_t>(SEARCH_STEMMING)}) {
    set_.Clear();
    EXPECT_TRUE(Search("word", flags)) << flags;
    EXPECT_EQ(Paths(), "t1.htm") << flags;
    // A count of 1 shows that the leaf was not read a second time before the scan ended.
    EXPECT_EQ(Topic(0).occurrences[0].count, 1) << flags;
  }
}

TEST_F(CraftedIndex, IndexNodesThatLeadNowhere) {
  // Depth 2 with the root index node's only child pointing at the root itself.
  BuiltIndex built = BuildIndex(OneTopicPerWord({"word"}));
  std::string node;
  // Holds the place of the free space, which is known only when the node is complete. The length
  // byte that follows is one more than the bytes stored, 5 for "word", and the next one says that
  // none are shared.
  testing_support::AppendU16(node, 0);
  testing_support::AppendU8(node, 5);
  testing_support::AppendU8(node, 0);
  node += "word";
  // The node is appended to the index, so the present end of the file becomes its offset. The
  // child offset written next lies 8 bytes into the node, after 2 + 2 + 4 bytes, and is replaced
  // there at the end of the test.
  const auto rootOffset = static_cast<uint32_t>(built.bytes.size());
  testing_support::AppendU32(node, rootOffset);
  testing_support::AppendU16(node, 0);
  const auto freeSpace = static_cast<uint16_t>(fts_testing::kNodeLength - node.size());
  node[0] = static_cast<char>(freeSpace & 0xFF);
  node[1] = static_cast<char>(freeSpace >> 8);
  node.resize(fts_testing::kNodeLength, '\0');
  built.bytes += node;
  PutU32At(built.bytes, 0x14, rootOffset);
  for (const uint8_t depth : {uint8_t{2}, uint8_t{3}, uint8_t{0}, uint8_t{100}}) {
    built.bytes[0x18] = static_cast<char>(depth);
    Write(built.bytes);
    // No depth here leads from this node to a leaf, so the search is refused with false rather
    // than reported as a word not found.
    EXPECT_FALSE(Search("word")) << int{depth};
  }
  // Pointed at the real leaf, the same node leads to the word.
  PutU32At(built.bytes, rootOffset + 2 + 2 + 4, built.leafOffset);
  built.bytes[0x18] = 2;
  Write(built.bytes);
  EXPECT_TRUE(Search("word"));
  EXPECT_EQ(Paths(), "t0.htm");
}

TEST_F(CraftedIndex, MissingTablesOrBadArguments) {
  Write(BuildIndex(OneTopicPerWord({"word"})).bytes);
  // An empty keyword is refused, and so is a record number outside 0 to K - 1: with one record
  // only 0 is valid.
  EXPECT_FALSE(Search(""));
  EXPECT_FALSE(Search("word", 0, 1, 1));
  EXPECT_FALSE(Search("word", 0, -1, 1));
  ChmWriter writer;
  writer.AddFile("/$FIftiMain", BuildIndex(OneTopicPerWord({"word"})).bytes);
  // The path is set by hand because Write adds topic tables to every file, and this one must hold
  // the index alone.
  path_ = dir_.path() / "no_tables.chm";
  writer.WriteTo(path_);
  EXPECT_FALSE(Search("word"));
  EXPECT_EQ(set_.GetCount(), 0);
}

}  // namespace

// Lookups of every non-ASCII word of real help files (Japanese, Chinese, Russian)
// against an exhaustive scan of every leaf of their indexes: the words are sorted
// by the bytes of the file's code page, and the descent and the end of a scan must
// follow that order for every word, not only for the ASCII ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "api/chmsearch.h"
#include "chm/topic_tables.h"
#include "chmfile.h"
#include "fts/index_header.h"
#include "fts/location_decoder.h"
#include "fts/word_tree_node.h"
#include "platform/code_page.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

struct ScannedEntry {
  std::u16string word;
  LeafEntry entry;
};

// Every entry of every leaf, in index order: down the first child of each index
// node to the first leaf, then along the chain of leaves.
std::vector<ScannedEntry> EveryLeafEntry(const CHMFile& file, const chmUnitInfo& index, const FtsIndexHeader& header) {
  const unsigned codePage = platform::CodePageForLcid(file.GetLcid());
  uint32_t offset = header.rootOffset;
  for (uint16_t level = 1; level < header.depth; ++level) {
    const std::string bytes = file.RetrieveBytes(index, offset, header.nodeLength);
    WordTreeNode node(bytes, header.nodeLength, WordTreeNode::Kind::kIndex);
    FrontCodedWord word;
    EXPECT_TRUE(node.NextIndexEntry(word, offset));
  }
  std::vector<ScannedEntry> entries;
  std::set<uint32_t> seen;
  while (offset != 0 && seen.insert(offset).second) {
    const std::string bytes = file.RetrieveBytes(index, offset, header.nodeLength);
    WordTreeNode leaf(bytes, header.nodeLength, WordTreeNode::Kind::kLeaf);
    FrontCodedWord word;
    LeafEntry entry;
    while (leaf.NextLeafEntry(word, entry)) entries.push_back({platform::DecodeCodePage(word.bytes(), codePage), entry});
    offset = leaf.NextLeafOffset();
  }
  return entries;
}

// The topics, with their counts, as text to compare.
std::string Dump(const CSRTopicInfoArr& set) {
  std::string out;
  for (const CSRTopicInfo& topic : set.Topics()) {
    out += Utf16ToUtf8(topic.path) + ":" + std::to_string(topic.occurrences.empty() ? 0 : topic.occurrences[0].count) + " ";
  }
  return out;
}

// The first character, both halves of a surrogate pair included.
std::u16string FirstCharacter(const std::u16string& word) {
  const bool pair = word.size() > 1 && word[0] >= 0xD800 && word[0] <= 0xDBFF;
  return word.substr(0, pair ? 2 : 1);
}

bool IsAscii(const std::u16string& word) {
  for (char16_t c : word) {
    if (c >= 0x80) return false;
  }
  return true;
}

class CorpusIndexOrder : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    path_ = std::filesystem::path(CHMSEARCH_CORPUS_DIR) / GetParam();
    if (!std::filesystem::exists(path_)) GTEST_SKIP() << "corpus file absent: " << path_;
    ASSERT_TRUE(file_.Open(Utf8ToUtf16(path_.string())));
    ASSERT_TRUE(file_.ResolveObject(std::string("/$FIftiMain"), units_.index));
    ASSERT_TRUE(ResolveTopicTables(file_, units_.topicTables));
    ASSERT_TRUE(ParseIndexHeader(file_.RetrieveBytes(units_.index, 0, FtsIndexHeader::kSize), header_));
    entries_ = EveryLeafEntry(file_, units_.index, header_);
    ASSERT_FALSE(entries_.empty());
  }

  // What the exhaustive scan finds: the topics of every entry whose word passes `matches`.
  template <typename Matches>
  std::string Scan(Matches&& matches) const {
    CSRTopicInfoArr set;
    for (const ScannedEntry& scanned : entries_) {
      if (!matches(scanned.word)) continue;
      const LeafEntry& e = scanned.entry;
      DecodeLocations(file_, units_, header_.codes, {e.documentCount, e.listSize, e.listOffset, e.context != 0},
                      set, {0, 1});
    }
    return Dump(set);
  }

  std::string Lookup(const std::u16string& keyword, uint32_t flags) const {
    CSRTopicInfoArr set;
    file_.SearchIndex(keyword, set, 0, 1, flags);
    return Dump(set);
  }

  // Words that do not decode (the Chinese file holds two-byte words from the code
  // page's user-defined area, which iconv does not map) are left out: no one can
  // type them, and a keyword holding U+FFFD cannot be encoded to be looked up.
  std::set<std::u16string> NonAsciiWords() const {
    std::set<std::u16string> words;
    for (const ScannedEntry& scanned : entries_) {
      if (!IsAscii(scanned.word) && scanned.word.find(u'\uFFFD') == std::u16string::npos) {
        words.insert(scanned.word);
      }
    }
    return words;
  }

  std::filesystem::path path_;
  CHMFile file_;
  FtsUnits units_;
  FtsIndexHeader header_;
  std::vector<ScannedEntry> entries_;
};

TEST_P(CorpusIndexOrder, EveryNonAsciiWordIsFoundWholeAndByItsFirstCharacter) {
  const std::set<std::u16string> words = NonAsciiWords();
  ASSERT_FALSE(words.empty());
  size_t wholeRight = 0;
  size_t prefixRight = 0;
  std::set<std::u16string> prefixes;
  for (const std::u16string& word : words) {
    const std::string expected = Scan([&](const std::u16string& w) { return platform::EqualsNoCase(w, word); });
    const std::string found = Lookup(word, 0);
    EXPECT_EQ(found, expected) << "whole word «" << Utf16ToUtf8(word) << "»";
    wholeRight += found == expected;
    const std::u16string prefix = FirstCharacter(word);
    if (!prefixes.insert(prefix).second) continue;
    const std::string expectedPrefix = Scan([&](const std::u16string& w) { return w.starts_with(prefix); });
    const std::string foundPrefix = Lookup(prefix, SEARCH_PREFIX_MATCH);
    EXPECT_EQ(foundPrefix, expectedPrefix) << "prefix «" << Utf16ToUtf8(prefix) << "»";
    prefixRight += foundPrefix == expectedPrefix;
  }
  RecordProperty("whole_words_right", std::to_string(wholeRight) + " of " + std::to_string(words.size()));
  RecordProperty("prefixes_right", std::to_string(prefixRight) + " of " + std::to_string(prefixes.size()));
}

INSTANTIATE_TEST_SUITE_P(RealFiles, CorpusIndexOrder,
                         ::testing::Values("ja-JP_DirectX2DLibrary_Help.chm", "zh-CN_7-zip.chm",
                                           "ru-RU_FilmCollection_help.chm"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(0, 2);
                         });

}  // namespace

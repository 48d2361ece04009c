// Word trees sorted by the bytes of the file's code page, whose order differs from
// the UTF-16 order of the same words: the descent to a leaf and the end of a scan
// must follow the bytes. The indexes are written byte by byte, in files whose
// language picks the code page.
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

using fts_testing::TestWord;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr uint32_t kChinese = 0x0804;   // code page 936
constexpr uint32_t kJapanese = 0x0411;  // code page 932
constexpr uint32_t kEnglish = 0x0409;   // code page 1252

struct Lookup {
  const char* keyword;  // UTF-8
  uint32_t flags;
  const char* topics;   // the topics found, as t<n>.htm, space-separated
};

// Word n of the tree (counted over all leaves) occurs in topic n.
std::vector<std::vector<TestWord>> Leaves(const std::vector<std::vector<std::string>>& words) {
  std::vector<std::vector<TestWord>> leaves;
  uint64_t topic = 0;
  for (const std::vector<std::string>& leaf : words) {
    leaves.emplace_back();
    for (const std::string& word : leaf) leaves.back().push_back({word, 0, {{topic++, {1}}}});
  }
  return leaves;
}

class IndexOrder : public ::testing::Test {
 protected:
  void Write(uint32_t lcid, const std::vector<std::vector<std::string>>& words) {
    testing_support::ChmWriter writer;
    writer.AddFile("/#SYSTEM", fts_testing::SystemWithLcid(lcid));
    writer.AddFile("/$FIftiMain", fts_testing::BuildTwoLevelIndex(Leaves(words)));
    fts_testing::AddTopicTables(writer, fts_testing::NumberedTopics(8));
    path_ = dir_.path() / ("ordered" + std::to_string(++written_) + ".chm");
    writer.WriteTo(path_);
  }

  void ExpectLookups(const std::vector<Lookup>& lookups) const {
    CHMFile file;
    ASSERT_TRUE(file.Open(Utf8ToUtf16(path_.string())));
    for (const Lookup& lookup : lookups) {
      CSRTopicInfoArr set;
      file.SearchIndex(Utf8ToUtf16(lookup.keyword), set, 0, 1, lookup.flags);
      std::string paths;
      for (const CSRTopicInfo& topic : set.Topics()) paths += (paths.empty() ? "" : " ") + Utf16ToUtf8(topic.path);
      EXPECT_EQ(paths, lookup.topics) << "«" << lookup.keyword << "» flags " << lookup.flags;
    }
  }

  testing_support::TempDir dir_;
  std::filesystem::path path_;
  int written_ = 0;
};

// 啊 B0A1 (U+554A) sorts before 中 D6D0 (U+4E2D) in bytes and after it in UTF-16.
TEST_F(IndexOrder, ChineseWordsInCodePageOrder) {
  Write(kChinese, {{"abc", "\xB0\xA1", "\xD6\xD0", "\xD6\xD0\xCE\xC4"},  // abc 啊 中 中文
                   {"\xD7\xD6", "\xD7\xD6\xCC\xE5"}});                      // 字 字体
  ExpectLookups({
      {"啊", 0, "t1.htm"},
      {"中", 0, "t2.htm"},
      {"中文", 0, "t3.htm"},
      {"字体", 0, "t5.htm"},
      {"中", SEARCH_PREFIX_MATCH, "t2.htm t3.htm"},
      {"字", SEARCH_PREFIX_MATCH, "t4.htm t5.htm"},
      {"ABC", 0, "t0.htm"},
      // Not in code page 936, so in no word of the index.
      {"한", 0, ""},
      {"😀", SEARCH_PREFIX_MATCH, ""},
  });
}

// ア is 83 41, ゼ 83 5B and ヂ 83 61: the trail byte «A» is not a letter, so ア
// sorts before ゼ (as «a», 0x61, it would sort after it and the descent would miss
// its leaf). 阿 88A2 (U+963F) sorts before 哀 88A3 (U+54C0) in bytes and after it
// in UTF-16.
TEST_F(IndexOrder, JapaneseTrailBytesAreNotLetters) {
  Write(kJapanese, {{"\x83\x41", "\x83\x5B"},               // ア ゼ
                    {"\x83\x61", "\x88\xA2"},               // ヂ 阿
                    {"\x88\xA3", "\x88\xA3\x8F\x44"}});  // 哀 哀愁
  ExpectLookups({
      {"ア", 0, "t0.htm"},
      {"ゼ", 0, "t1.htm"},
      {"ヂ", 0, "t2.htm"},
      {"阿", 0, "t3.htm"},
      {"哀", 0, "t4.htm"},
      {"哀愁", 0, "t5.htm"},
      {"ア", SEARCH_PREFIX_MATCH, "t0.htm"},
      {"ヂ", SEARCH_PREFIX_MATCH, "t2.htm"},
      {"哀", SEARCH_PREFIX_MATCH, "t4.htm t5.htm"},
  });
}

// In code page 1252 € is 0x80, Ž 0x8E and œ 0x9C, all below é (0xE9), while in
// UTF-16 they sort after it (U+20AC, U+017D, U+0153).
TEST_F(IndexOrder, WesternCharactersFrom0x80To0x9F) {
  Write(kEnglish, {{"\x80", "\x8E" "al"},              // € Žal
                   {"\x9C" "uvre", "\xE9t\xE9"}});      // œuvre été
  ExpectLookups({
      {"€", 0, "t0.htm"},
      {"Žal", 0, "t1.htm"},
      {"œuvre", 0, "t2.htm"},
      {"été", 0, "t3.htm"},
      {"Ž", SEARCH_PREFIX_MATCH, "t1.htm"},
      {"œ", SEARCH_PREFIX_MATCH, "t2.htm"},
      {"é", SEARCH_PREFIX_MATCH, "t3.htm"},
  });
}

// Free Pascal's compiler writes UTF-8 words whatever the language; they sort by
// their UTF-8 bytes: 中 E4B8AD, 啊 E5958A, 字 E5AD97.
TEST_F(IndexOrder, Utf8WordsInUtf8Order) {
  Write(kChinese, {{"\xE4\xB8\xAD"}, {"\xE5\x95\x8A", "\xE5\xAD\x97"}});
  ExpectLookups({
      {"中", 0, "t0.htm"},
      {"啊", 0, "t1.htm"},
      {"字", 0, "t2.htm"},
      {"啊", SEARCH_PREFIX_MATCH, "t1.htm"},
      // Not in code page 936, and still a possible UTF-8 word.
      {"한", 0, ""},
  });
}

}  // namespace

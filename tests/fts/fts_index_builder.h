// Builds full-text indexes and topic tables byte by byte, so tests can look words
// up in an index whose every bit they chose, and damage it where they want.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/chm_bytes.h"
#include "support/chm_writer.h"

namespace fts_testing {

// Bits written from the most significant bit of each byte down.
class BitWriter {
 public:
  void Put(bool bit) {
    if (bitIndex_ == 7) bytes_.push_back('\0');
    if (bit) bytes_.back() = static_cast<char>(static_cast<uint8_t>(bytes_.back()) | (1u << bitIndex_));
    bitIndex_ = bitIndex_ == 0 ? 7 : bitIndex_ - 1;
  }
  void PutBits(uint64_t value, unsigned count) {
    for (unsigned i = count; i > 0; --i) Put(((value >> (i - 1)) & 1u) != 0);
  }
  // Values below 2^root: a 0 bit and root bits. Above: one more prefix 1 bit and
  // one more value bit per power of two, the leading 1 bit implied.
  void PutScaleRoot(uint64_t value, unsigned root) {
    if (value < (uint64_t{1} << root)) {
      Put(false);
      PutBits(value, root);
      return;
    }
    unsigned width = root;
    while (width < 63 && (value >> (width + 1)) != 0) ++width;
    for (unsigned i = 0; i < width - root + 1; ++i) Put(true);
    Put(false);
    PutBits(value - (uint64_t{1} << width), width);
  }
  void Align() { bitIndex_ = 7; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  unsigned bitIndex_ = 7;
};

// The index's own variable-length integer: seven bits a byte, least significant first.
inline void AppendIndexEncInt(std::string& out, uint64_t value) {
  do {
    const auto group = static_cast<uint8_t>(value & 0x7Fu);
    value >>= 7;
    out.push_back(static_cast<char>(value != 0 ? (group | 0x80u) : group));
  } while (value != 0);
}

struct TestDocument {
  uint64_t topicDelta = 0;
  std::vector<uint64_t> locationDeltas;
  // When set, the entry claims this many location codes instead of the true number.
  int64_t claimedCodes = -1;
};

struct TestWord {
  std::string word;
  uint8_t context = 0;
  std::vector<TestDocument> documents;
  // When set, the leaf entry claims this many documents instead of the true number.
  int64_t claimedDocuments = -1;
  // When set, the leaf entry claims this list size instead of the true one.
  int64_t claimedListSize = -1;
};

struct Codes {
  uint8_t documentRoot = 1;
  uint8_t codeCountRoot = 1;
  uint8_t locationRoot = 4;
};

inline std::string LocationList(const std::vector<TestDocument>& documents, const Codes& codes) {
  BitWriter bits;
  for (const TestDocument& document : documents) {
    bits.Align();
    bits.PutScaleRoot(document.topicDelta, codes.documentRoot);
    bits.PutScaleRoot(document.claimedCodes >= 0 ? static_cast<uint64_t>(document.claimedCodes)
                                                 : document.locationDeltas.size(),
                      codes.codeCountRoot);
    for (const uint64_t delta : document.locationDeltas) bits.PutScaleRoot(delta, codes.locationRoot);
  }
  return bits.bytes();
}

// A one-leaf index ("/$FIftiMain") with where its parts are, for patching.
struct BuiltIndex {
  std::string bytes;
  uint32_t leafOffset = 0;
  std::vector<uint32_t> entryOffsets;  // of each leaf entry, in the file
};

constexpr uint32_t kNodeLength = 4096;
constexpr size_t kHeaderArea = 64;

// The word bytes a new entry stores after the ones it shares with `previous`.
inline void AppendFrontCodedWord(std::string& node, const std::string& previous, const std::string& word) {
  size_t shared = 0;
  while (shared < previous.size() && shared < word.size() && shared < 255 && previous[shared] == word[shared]) {
    ++shared;
  }
  testing_support::AppendU8(node, static_cast<uint8_t>(word.size() - shared + 1));
  testing_support::AppendU8(node, static_cast<uint8_t>(shared));
  node += word.substr(shared);
}

inline BuiltIndex BuildIndex(const std::vector<TestWord>& words, const Codes& codes = {}) {
  BuiltIndex built;
  std::string& out = built.bytes;
  out.assign(kHeaderArea, '\0');
  std::vector<std::pair<uint32_t, uint32_t>> lists;  // offset, size
  for (const TestWord& word : words) {
    const std::string list = LocationList(word.documents, codes);
    lists.emplace_back(static_cast<uint32_t>(out.size()), static_cast<uint32_t>(list.size()));
    out += list;
  }
  built.leafOffset = static_cast<uint32_t>(out.size());
  std::string leaf;
  testing_support::AppendU32(leaf, 0);  // no next leaf
  testing_support::AppendU16(leaf, 0);
  testing_support::AppendU16(leaf, 0);  // free space, patched below
  std::string previous;
  for (size_t i = 0; i < words.size(); ++i) {
    const TestWord& word = words[i];
    built.entryOffsets.push_back(built.leafOffset + static_cast<uint32_t>(leaf.size()));
    AppendFrontCodedWord(leaf, previous, word.word);
    testing_support::AppendU8(leaf, word.context);
    AppendIndexEncInt(leaf, word.claimedDocuments >= 0 ? static_cast<uint64_t>(word.claimedDocuments)
                                                       : word.documents.size());
    testing_support::AppendU32(leaf, lists[i].first);
    testing_support::AppendU16(leaf, 0);
    AppendIndexEncInt(leaf, word.claimedListSize >= 0 ? static_cast<uint64_t>(word.claimedListSize)
                                                      : lists[i].second);
    previous = word.word;
  }
  const auto freeSpace = static_cast<uint16_t>(kNodeLength - leaf.size());
  leaf.resize(kNodeLength, '\0');
  leaf[6] = static_cast<char>(freeSpace & 0xFF);
  leaf[7] = static_cast<char>(freeSpace >> 8);
  out += leaf;

  testing_support::PutU32At(out, 0x14, built.leafOffset);
  out[0x18] = 1;  // depth: the root is the leaf
  const uint8_t header[] = {2, codes.documentRoot, 2, codes.codeCountRoot, 2, codes.locationRoot};
  for (size_t i = 0; i < sizeof header; ++i) out[0x1E + i] = static_cast<char>(header[i]);
  testing_support::PutU32At(out, 0x2E, kNodeLength);
  return built;
}

// An index of two levels: one leaf per element of `leaves` (words in the order
// given, each leaf naming the next), under a root index node whose entries are the
// last word of each leaf.
inline std::string BuildTwoLevelIndex(const std::vector<std::vector<TestWord>>& leaves, const Codes& codes = {}) {
  std::string out(kHeaderArea, '\0');
  std::vector<std::vector<uint32_t>> listOffsets;
  std::vector<std::vector<uint32_t>> listSizes;
  for (const std::vector<TestWord>& leaf : leaves) {
    listOffsets.emplace_back();
    listSizes.emplace_back();
    for (const TestWord& word : leaf) {
      const std::string list = LocationList(word.documents, codes);
      listOffsets.back().push_back(static_cast<uint32_t>(out.size()));
      listSizes.back().push_back(static_cast<uint32_t>(list.size()));
      out += list;
    }
  }
  const auto firstLeaf = static_cast<uint32_t>(out.size());
  std::string root;
  testing_support::AppendU16(root, 0);  // free space, patched below
  std::string previousInRoot;
  for (size_t l = 0; l < leaves.size(); ++l) {
    const auto leafOffset = static_cast<uint32_t>(firstLeaf + l * kNodeLength);
    std::string leaf;
    testing_support::AppendU32(leaf, l + 1 < leaves.size() ? leafOffset + kNodeLength : 0);
    testing_support::AppendU16(leaf, 0);
    testing_support::AppendU16(leaf, 0);  // free space, patched below
    std::string previous;
    for (size_t i = 0; i < leaves[l].size(); ++i) {
      const TestWord& word = leaves[l][i];
      AppendFrontCodedWord(leaf, previous, word.word);
      testing_support::AppendU8(leaf, word.context);
      AppendIndexEncInt(leaf, word.documents.size());
      testing_support::AppendU32(leaf, listOffsets[l][i]);
      testing_support::AppendU16(leaf, 0);
      AppendIndexEncInt(leaf, listSizes[l][i]);
      previous = word.word;
    }
    const auto freeSpace = static_cast<uint16_t>(kNodeLength - leaf.size());
    leaf.resize(kNodeLength, '\0');
    leaf[6] = static_cast<char>(freeSpace & 0xFF);
    leaf[7] = static_cast<char>(freeSpace >> 8);
    out += leaf;
    AppendFrontCodedWord(root, previousInRoot, previous);
    testing_support::AppendU32(root, leafOffset);
    testing_support::AppendU16(root, 0);
    previousInRoot = previous;
  }
  const auto rootOffset = static_cast<uint32_t>(out.size());
  const auto freeSpace = static_cast<uint16_t>(kNodeLength - root.size());
  root.resize(kNodeLength, '\0');
  root[0] = static_cast<char>(freeSpace & 0xFF);
  root[1] = static_cast<char>(freeSpace >> 8);
  out += root;

  testing_support::PutU32At(out, 0x14, rootOffset);
  out[0x18] = 2;
  const uint8_t header[] = {2, codes.documentRoot, 2, codes.codeCountRoot, 2, codes.locationRoot};
  for (size_t i = 0; i < sizeof header; ++i) out[0x1E + i] = static_cast<char>(header[i]);
  testing_support::PutU32At(out, 0x2E, kNodeLength);
  return out;
}

// "/#SYSTEM" with only a language record: the LCID picks the file's code page.
inline std::string SystemWithLcid(uint32_t lcid) {
  std::string out;
  testing_support::AppendU32(out, 3);  // version
  testing_support::AppendU16(out, 4);  // the LCID record
  testing_support::AppendU16(out, 4);
  testing_support::AppendU32(out, lcid);
  return out;
}

struct TestTopic {
  std::string title;
  std::string path;
  bool titleUnreadable = false;  // the title offset points past "/#STRINGS"
};

// "/#TOPICS", "/#STRINGS", "/#URLTBL" and "/#URLSTR" for the topics, in order.
inline void AddTopicTables(testing_support::ChmWriter& writer, const std::vector<TestTopic>& topics) {
  std::string table;
  std::string strings(1, '\0');
  std::string urlTable;
  std::string urlStrings(1, '\0');
  for (const TestTopic& topic : topics) {
    const auto titleOffset = topic.titleUnreadable ? 0xFFFFFFFFu : static_cast<uint32_t>(strings.size());
    testing_support::AppendCString(strings, topic.title);
    testing_support::AppendU32(table, 0);
    testing_support::AppendU32(table, titleOffset);
    testing_support::AppendU32(table, static_cast<uint32_t>(urlTable.size()));
    testing_support::AppendU32(table, 0);
    testing_support::AppendU32(urlTable, 0);
    testing_support::AppendU32(urlTable, 0);
    testing_support::AppendU32(urlTable, static_cast<uint32_t>(urlStrings.size()));
    testing_support::AppendU32(urlStrings, 0);
    testing_support::AppendU32(urlStrings, 0);
    testing_support::AppendCString(urlStrings, topic.path);
  }
  writer.AddFile("/#TOPICS", table);
  writer.AddFile("/#STRINGS", strings);
  writer.AddFile("/#URLTBL", urlTable);
  writer.AddFile("/#URLSTR", urlStrings);
}

// Topics t0.htm, t1.htm, ... titled "Topic 0", "Topic 1", ...
inline std::vector<TestTopic> NumberedTopics(int count) {
  std::vector<TestTopic> topics;
  for (int i = 0; i < count; ++i) topics.push_back({"Topic " + std::to_string(i), "t" + std::to_string(i) + ".htm"});
  return topics;
}

}  // namespace fts_testing

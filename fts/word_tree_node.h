// One node of the full-text index's word tree, read entry by entry.
//
// Every field is checked against the node's bytes: an entry that would run past
// the end of the node's entries (its free-space field says where they end) ends
// the node, and what was read before it stays valid.
#pragma once

#include <cstdint>
#include <string_view>

#include "fts/front_coded_word.h"

class ByteReader;

// A leaf entry: one word in one context and where its location list is.
struct LeafEntry {
  // 0: the word is indexed from topic text; anything else: from topic titles.
  uint8_t context = 0;
  uint64_t documentCount = 0;
  uint32_t listOffset = 0;
  uint64_t listSize = 0;
};

class WordTreeNode {
 public:
  enum class Kind { kIndex, kLeaf };

  // `bytes` is what could be read of the node, at most `nodeLength` bytes.
  WordTreeNode(std::string_view bytes, uint32_t nodeLength, Kind kind);

  // The next index entry: its word (rebuilt into `word`) and its child's offset.
  [[nodiscard]] bool NextIndexEntry(FrontCodedWord& word, uint32_t& childOffset);
  // The next leaf entry: its word (rebuilt into `word`) and its fields.
  [[nodiscard]] bool NextLeafEntry(FrontCodedWord& word, LeafEntry& entry);

  // The next entry's word, of either kind of node, its other fields passed over.
  [[nodiscard]] bool NextWord(FrontCodedWord& word);

  // Leaf nodes: the offset of the next leaf, 0 when there is none or it cannot be read.
  uint32_t NextLeafOffset() const;

 private:
  // Reads the word part shared by both kinds of entry; `reader` starts at the entry.
  bool ReadWord(ByteReader& reader, FrontCodedWord& word) const;

  std::string_view bytes_;
  std::string_view entries_;  // the bytes up to the end of the last entry
  size_t position_ = 0;       // of the next entry within `entries_`
  Kind kind_;
};

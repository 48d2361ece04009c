/*
 * Walks the entries of one tree node front to back, handing out one word per call with the fields
 * that follow it. The constructor fixes where the entries start and end, and the position moves on
 * only after a whole entry has parsed. A failed read moves it to the end, so later calls return
 * false too. Words are stored as a shared count plus new bytes, so pass the same word object to
 * every call, from the first entry on.
 */
#include "fts/word_tree_node.h"

#include <algorithm>

#include "byte_reader.h"
#include "fts/encoded_int.h"

namespace {

constexpr size_t kIndexEntriesAt = 2;
constexpr size_t kLeafFreeSpaceAt = 6;
constexpr size_t kLeafEntriesAt = 8;
constexpr size_t kUnreadFieldSize = 2;

// Offset, within the node, just past its last entry: the node length less its free
// space, cut to the bytes actually read. A free space that leaves no room for the
// node's own header means the node holds no entry.
size_t EntriesEnd(std::string_view bytes, uint32_t nodeLength, size_t freeSpaceAt, size_t entriesAt) {
  uint16_t freeSpace = 0;
  ByteReader reader(bytes);
  if (!reader.Seek(freeSpaceAt) || !reader.ReadU16(freeSpace)) return entriesAt;
  // Tested first because the unsigned subtraction would wrap. With a length of 4096 and 96 bytes
  // free, entries end at 4000, or at 3000 if only 3000 bytes were read.
  if (freeSpace > nodeLength || nodeLength - freeSpace < entriesAt) return entriesAt;
  return std::min<size_t>(nodeLength - freeSpace, bytes.size());
}

}  // namespace

WordTreeNode::WordTreeNode(std::string_view bytes, uint32_t nodeLength, Kind kind)
    : bytes_(bytes.substr(0, std::min<size_t>(bytes.size(), nodeLength))), kind_(kind) {
  const size_t entriesAt = kind == Kind::kLeaf ? kLeafEntriesAt : kIndexEntriesAt;
  const size_t freeSpaceAt = kind == Kind::kLeaf ? kLeafFreeSpaceAt : 0;
  const size_t end = EntriesEnd(bytes_, nodeLength, freeSpaceAt, entriesAt);
  entries_ = bytes_.substr(0, std::max(end, std::min(entriesAt, bytes_.size())));
  // In a node without entries this equals the size of `entries_`, so the first call already
  // returns false.
  position_ = std::min(entriesAt, entries_.size());
}

bool WordTreeNode::ReadWord(ByteReader& reader, FrontCodedWord& word) const {
  uint8_t storedPlusOne = 0;
  uint8_t shared = 0;
  // The length byte is one more than the stored bytes: 5 means four follow, 1 means none, and 0 is
  // refused before the subtraction below.
  if (!reader.ReadU8(storedPlusOne) || !reader.ReadU8(shared) || storedPlusOne == 0) return false;
  const size_t stored = storedPlusOne - 1u;
  if (reader.remaining() < stored) return false;
  const std::string_view storedBytes = reader.bytes().substr(reader.position(), stored);
  return reader.Skip(stored) && word.Apply(shared, storedBytes);
}

bool WordTreeNode::NextIndexEntry(FrontCodedWord& word, uint32_t& childOffset) {
  if (kind_ != Kind::kIndex || position_ >= entries_.size()) return false;
  ByteReader reader(entries_);
  uint32_t child = 0;
  if (!reader.Seek(position_) || !ReadWord(reader, word) || !reader.ReadU32(child) ||
      !reader.Skip(kUnreadFieldSize)) {
    position_ = entries_.size();
    return false;
  }
  childOffset = child;
  position_ = reader.position();
  return true;
}

bool WordTreeNode::NextLeafEntry(FrontCodedWord& word, LeafEntry& entry) {
  if (kind_ != Kind::kLeaf || position_ >= entries_.size()) return false;
  ByteReader reader(entries_);
  LeafEntry parsed;
  // On failure `entry` is untouched, but `word` may already have changed.
  if (!reader.Seek(position_) || !ReadWord(reader, word) || !reader.ReadU8(parsed.context) ||
      !ReadEncInt(reader, parsed.documentCount) || !reader.ReadU32(parsed.listOffset) ||
      !reader.Skip(kUnreadFieldSize) || !ReadEncInt(reader, parsed.listSize)) {
    position_ = entries_.size();
    return false;
  }
  entry = parsed;
  position_ = reader.position();
  return true;
}

bool WordTreeNode::NextWord(FrontCodedWord& word) {
  uint32_t child = 0;
  LeafEntry entry;
  // The other fields are still parsed, since a leaf entry's encoded integers vary in length and
  // the next entry starts after them.
  return kind_ == Kind::kIndex ? NextIndexEntry(word, child) : NextLeafEntry(word, entry);
}

uint32_t WordTreeNode::NextLeafOffset() const {
  uint32_t offset = 0;
  if (kind_ != Kind::kLeaf || !ByteReader(bytes_).U32At(0, offset)) return 0;
  return offset;
}

#include "fts/leaf_finder.h"

#include <algorithm>
#include <vector>

#include "chmfile.h"
#include "fts/index_header.h"
#include "fts/index_order.h"
#include "fts/index_word_encoding.h"
#include "fts/word_tree_node.h"

namespace {

// Even with the smallest nodes and longest words, a tree this deep would hold more
// words than any help file; a deeper one is damaged.
constexpr uint16_t kMaxDepth = 32;

// The child of the first entry whose word is not less than the keyword; `offset`
// when no entry qualifies.
uint32_t ChildFor(WordTreeNode& node, const IndexWordEncoding& encoding, FrontCodedWord& word,
                  const std::string& keyword, uint32_t offset) {
  uint32_t child = 0;
  while (node.NextIndexEntry(word, child)) {
    if (CompareInIndexOrder(keyword, word.bytes(), encoding) <= 0) return child;
  }
  return offset;
}

}  // namespace

uint32_t FindLeafNode(const CHMFile& file, const chmUnitInfo& index, const FtsIndexHeader& header,
                      const KeywordBytes& keyword, IndexWordEncoding& encoding) {
  if (header.depth == 0 || header.depth > kMaxDepth) return 0;
  // Offset 0 is the header, never a node: a root offset of 0 finds nothing, and so
  // does an index node that leads back to a node already read (including itself).
  std::vector<uint32_t> visited{0};
  const auto seen = [&](uint32_t offset) { return std::find(visited.begin(), visited.end(), offset) != visited.end(); };
  uint32_t offset = header.rootOffset;
  // One word buffer for the whole descent.
  FrontCodedWord word;
  for (uint16_t level = 1; level < header.depth; ++level) {
    if (seen(offset)) return 0;
    visited.push_back(offset);
    const std::string bytes = file.RetrieveBytes(index, offset, header.nodeLength);
    if (bytes.empty()) return 0;
    WordTreeNode node(bytes, header.nodeLength, WordTreeNode::Kind::kIndex);
    encoding.Learn(node);
    const std::string* keywordBytes = keyword.In(encoding);
    if (keywordBytes == nullptr) return 0;
    offset = ChildFor(node, encoding, word, *keywordBytes, offset);
  }
  return seen(offset) ? 0 : offset;
}

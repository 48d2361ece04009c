/*
 * Follows the chain of leaves from a given first leaf and shows each entry to the matcher, whose
 * verdict has the entry's locations decoded, passes over it or ends the lookup. ScanOneLeaf
 * reports how a leaf ended, and ScanLeaves goes on only when matching words may still follow. The
 * front-coded word starts empty in each leaf, while encoding, matcher and topic set carry over.
 */
#include "fts/leaf_scan.h"

#include <string>
#include <unordered_set>

#include "chmfile.h"
#include "fts/index_header.h"
#include "fts/index_word_encoding.h"
#include "fts/leaf_word_matcher.h"
#include "fts/word_tree_node.h"

namespace {

enum class LeafOutcome { kEnded, kRanToEnd, kRanToEndMayContinue };

LeafOutcome ScanOneLeaf(const CHMFile& file, const chmUnitInfo& index, TopicTables& tables,
                        const FtsIndexHeader& header, WordTreeNode& leaf, IndexWordEncoding& encoding, LeafWordMatcher& matcher,
                        CSRTopicInfoArr& topicSet, KeywordSlot slot) {
  // Must precede the first Examine, which compares bytes in the encoding learned here.
  encoding.Learn(leaf);
  FrontCodedWord word;
  LeafEntry entry;
  std::string lastWord;
  bool anyEntry = false;
  while (leaf.NextLeafEntry(word, entry)) {
    const std::u16string& wide = encoding.Widen(word.bytes());
    anyEntry = true;
    switch (matcher.Examine(wide, word.bytes(), entry.context)) {
      case LeafWordMatcher::Verdict::kEnd: return LeafOutcome::kEnded;
      case LeafWordMatcher::Verdict::kMatch:
        // A list that fails to decode costs only its own topics.
        DecodeLocations(file, index, tables, header.codes,
                        {entry.documentCount, entry.listSize, entry.listOffset, entry.context != 0}, topicSet,
                        slot);
        break;
      case LeafWordMatcher::Verdict::kPass: break;
    }
    // MayContinueAfter needs the last entry read in full, whatever the call that ends the loop
    // does to `word`.
    lastWord.assign(word.bytes());
  }
  // A leaf without entries gives no last word to judge, so the scan stops there.
  return anyEntry && matcher.MayContinueAfter(lastWord) ? LeafOutcome::kRanToEndMayContinue
                                                        : LeafOutcome::kRanToEnd;
}

}  // namespace

bool ScanLeaves(const CHMFile& file, const chmUnitInfo& index, TopicTables& tables, const FtsIndexHeader& header,
                uint32_t firstLeaf, IndexWordEncoding& encoding, LeafWordMatcher& matcher,
                CSRTopicInfoArr& topicSet, KeywordSlot slot) {
  if (header.nodeLength == 0) return false;
  // Offset 0 is the index header: a next-leaf offset of 0 ends the chain.
  std::unordered_set<uint32_t> scanned{0};
  // The extra one covers a partial last node: a length of 10000 with nodes of 4096 allows 2 + 1 =
  // 3 leaves.
  const uint64_t maxLeaves = index.length / header.nodeLength + 1;
  uint32_t offset = firstLeaf;
  // The insert fails for a leaf already scanned and for 0, so a first leaf of 0 reads nothing and
  // still returns true.
  for (uint64_t leaves = 0; leaves < maxLeaves && scanned.insert(offset).second; ++leaves) {
    const std::string bytes = file.RetrieveBytes(index, offset, header.nodeLength);
    // Topics found in earlier leaves stand when a later one cannot be read.
    if (bytes.empty()) return leaves > 0;
    WordTreeNode leaf(bytes, header.nodeLength, WordTreeNode::Kind::kLeaf);
    if (ScanOneLeaf(file, index, tables, header, leaf, encoding, matcher, topicSet, slot) !=
        LeafOutcome::kRanToEndMayContinue) {
      break;
    }
    offset = leaf.NextLeafOffset();
  }
  return true;
}

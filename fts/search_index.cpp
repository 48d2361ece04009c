// CHMFile::SearchIndex: one keyword looked up in the file's full-text index.
#include "fts/search_index.h"

#include <string>

#include "chmfile.h"
#include "fts/index_header.h"
#include "fts/index_word_encoding.h"
#include "fts/leaf_finder.h"
#include "fts/leaf_scan.h"
#include "fts/leaf_word_matcher.h"
#include "fts/location_decoder.h"
#include "fts/word_tree_node.h"
#include "platform/code_page.h"

// Each call builds its own IndexSearch, so the index and topic tables are resolved again every
// time; a caller with several keywords saves that by keeping one IndexSearch.
bool CHMFile::SearchIndex(const std::u16string& keyword, CSRTopicInfoArr& topicSet, int32_t keywordIndex,
                          int32_t keywordCount, uint32_t searchFlags) const {
  return IndexSearch(*this).SearchIndex(keyword, topicSet, keywordIndex, keywordCount, searchFlags);
}

// The flag is set before anything is resolved, so a failure is remembered too: later calls find
// `tables_` empty and return false without another attempt.
bool IndexSearch::Prepare() {
  if (prepared_) return tables_.has_value();
  prepared_ = true;
  TopicTableUnits tableUnits;
  if (!file_->ResolveObject(std::string(kFullTextIndexPath), index_) || !ResolveTopicTables(*file_, tableUnits)) {
    return false;
  }
  tables_.emplace(*file_, tableUnits, keptTables_);
  // The hook is moved out here, on the one pass that creates the tables, so it has to be set
  // before the first lookup.
  if (firstTopicHook_) tables_->OnFirstTopic(std::move(firstTopicHook_));
  return true;
}

bool IndexSearch::SearchIndex(const std::u16string& keyword, CSRTopicInfoArr& topicSet, int32_t keywordIndex,
                              int32_t keywordCount, uint32_t searchFlags) {
  // With a `keywordCount` of 3, indexes 0 to 2 pass; a count of 0 refuses every index.
  if (!file_->IsOpen() || keyword.empty() || keywordIndex < 0 || keywordIndex >= keywordCount) return false;
  if (!Prepare()) return false;
  FtsIndexHeader header;
  if (!ParseIndexHeader(file_->RetrieveBytes(index_, 0, FtsIndexHeader::kSize), header)) return false;
  // The matcher encodes the keyword once for this file: in the code page of the
  // file's language, and as UTF-8 in case the index turns out to be UTF-8.
  IndexWordEncoding encoding(platform::CodePageForLcid(file_->GetLcid()), file_);
  LeafWordMatcher matcher(keyword, searchFlags, encoding);
  const uint32_t leaf = FindLeafNode(*file_, index_, header, matcher.DescentWord(), encoding);
  if (leaf == 0) return false;
  return ScanLeaves(*file_, index_, *tables_, header, leaf, encoding, matcher, topicSet,
                    {keywordIndex, keywordCount});
}

// Flags of 0 ask for a whole word, and the first match settles the answer, so no location list is
// read. Prepare still has to succeed: without topic tables the answer is false even if the index
// is there.
bool IndexSearch::HoldsWord(const std::u16string& keyword) {
  if (!file_->IsOpen() || keyword.empty() || !Prepare()) return false;
  FtsIndexHeader header;
  if (!ParseIndexHeader(file_->RetrieveBytes(index_, 0, FtsIndexHeader::kSize), header) || header.nodeLength == 0) {
    return false;
  }
  IndexWordEncoding encoding(platform::CodePageForLcid(file_->GetLcid()), file_);
  LeafWordMatcher matcher(keyword, 0, encoding);
  uint32_t offset = FindLeafNode(*file_, index_, header, matcher.DescentWord(), encoding);
  // A whole word's entries stand together, at most across the boundary of two
  // leaves.
  for (int leaves = 0; leaves < 2 && offset != 0; ++leaves) {
    const std::string bytes = file_->RetrieveBytes(index_, offset, header.nodeLength);
    if (bytes.empty()) return false;
    // The node reads through a view of `bytes`, which therefore has to live as long as `leaf`
    // does.
    WordTreeNode leaf(bytes, header.nodeLength, WordTreeNode::Kind::kLeaf);
    encoding.Learn(leaf);
    FrontCodedWord word;
    LeafEntry entry;
    std::string lastWord;
    while (leaf.NextLeafEntry(word, entry)) {
      switch (matcher.Examine(encoding.Widen(word.bytes()), word.bytes(), entry.context)) {
        case LeafWordMatcher::Verdict::kMatch: return true;
        // Ends the whole lookup, not just this leaf: the next one is not read.
        case LeafWordMatcher::Verdict::kEnd: return false;
        case LeafWordMatcher::Verdict::kPass: break;
      }
      // A copy, because the next entry is rebuilt into the same `word`. It stays empty when the
      // leaf yields no entry.
      lastWord.assign(word.bytes());
    }
    if (!matcher.MayContinueAfter(lastWord)) return false;
    // An offset of 0 ends the loop. The limit of two leaves also holds for a damaged chain, such
    // as a leaf that names itself as the next.
    offset = leaf.NextLeafOffset();
  }
  return false;
}

bool IndexSearch::HoldsAnyWord() {
  if (!file_->IsOpen() || !Prepare()) return false;
  FtsIndexHeader header;
  if (!ParseIndexHeader(file_->RetrieveBytes(index_, 0, FtsIndexHeader::kSize), header) || header.nodeLength == 0) {
    return false;
  }
  IndexWordEncoding encoding(platform::CodePageForLcid(file_->GetLcid()), file_);
  // Any leaf the descent reaches holds words unless the index holds none.
  const LeafWordMatcher matcher(u"a", 0, encoding);
  const uint32_t offset = FindLeafNode(*file_, index_, header, matcher.DescentWord(), encoding);
  if (offset == 0) return false;
  const std::string bytes = file_->RetrieveBytes(index_, offset, header.nodeLength);
  if (bytes.empty()) return false;
  WordTreeNode leaf(bytes, header.nodeLength, WordTreeNode::Kind::kLeaf);
  FrontCodedWord word;
  LeafEntry entry;
  // Reading one entry is enough: false means the leaf's first entry is absent or runs past the
  // node's entries.
  return leaf.NextLeafEntry(word, entry);
}

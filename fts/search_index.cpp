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
#include "platform/code_page.h"

bool CHMFile::SearchIndex(const std::u16string& keyword, CSRTopicInfoArr& topicSet, int32_t keywordIndex,
                          int32_t keywordCount, uint32_t searchFlags) const {
  return IndexSearch(*this).SearchIndex(keyword, topicSet, keywordIndex, keywordCount, searchFlags);
}

bool IndexSearch::Prepare() {
  if (prepared_) return tables_.has_value();
  prepared_ = true;
  TopicTableUnits tableUnits;
  if (!file_->ResolveObject(std::string(kFullTextIndexPath), index_) || !ResolveTopicTables(*file_, tableUnits)) {
    return false;
  }
  tables_.emplace(*file_, tableUnits, keptTables_);
  if (firstTopicHook_) tables_->OnFirstTopic(std::move(firstTopicHook_));
  return true;
}

bool IndexSearch::SearchIndex(const std::u16string& keyword, CSRTopicInfoArr& topicSet, int32_t keywordIndex,
                              int32_t keywordCount, uint32_t searchFlags) {
  if (!file_->IsOpen() || keyword.empty() || keywordIndex < 0 || keywordIndex >= keywordCount) return false;
  if (!Prepare()) return false;
  FtsIndexHeader header;
  if (!ParseIndexHeader(file_->RetrieveBytes(index_, 0, FtsIndexHeader::kSize), header)) return false;
  // The matcher encodes the keyword once for this file: in the code page of the
  // file's language, and as UTF-8 in case the index turns out to be UTF-8.
  IndexWordEncoding encoding(platform::CodePageForLcid(file_->GetLcid()));
  LeafWordMatcher matcher(keyword, searchFlags, encoding);
  const uint32_t leaf = FindLeafNode(*file_, index_, header, matcher.DescentWord(), encoding);
  if (leaf == 0) return false;
  return ScanLeaves(*file_, index_, *tables_, header, leaf, encoding, matcher, topicSet,
                    {keywordIndex, keywordCount});
}

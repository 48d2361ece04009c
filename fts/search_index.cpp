// CHMFile::SearchIndex: one keyword looked up in the file's full-text index.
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
  if (!IsOpen() || keyword.empty() || keywordIndex < 0 || keywordIndex >= keywordCount) return false;
  FtsUnits units;
  if (!ResolveObject(std::string("/$FIftiMain"), units.index) || !ResolveTopicTables(*this, units.topicTables)) {
    return false;
  }
  FtsIndexHeader header;
  if (!ParseIndexHeader(RetrieveBytes(units.index, 0, FtsIndexHeader::kSize), header)) return false;
  // The matcher encodes the keyword once for this file: in the code page of the
  // file's language, and as UTF-8 in case the index turns out to be UTF-8.
  IndexWordEncoding encoding(platform::CodePageForLcid(GetLcid()));
  LeafWordMatcher matcher(keyword, searchFlags, encoding);
  const uint32_t leaf = FindLeafNode(*this, units.index, header, matcher.DescentWord(), encoding);
  if (leaf == 0) return false;
  return ScanLeaves(*this, units, header, leaf, encoding, matcher, topicSet, {keywordIndex, keywordCount});
}

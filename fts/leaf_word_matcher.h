// Decides, entry by entry, which words of a leaf scan a keyword lookup decodes and
// where the scan ends.
//
// Three kinds of lookup:
// - whole word: words equal to the keyword (A-Z case-insensitively); the scan ends
//   at the first other word after a run of matches;
// - prefix: words that begin with the keyword, compared exactly; the scan ends at
//   the first word whose beginning sorts after the keyword;
// - stemming: the forms of a word are rarely next to each other in a sorted list
//   ("print", "printable", "printed"), so instead of a run of matches the scan
//   covers every word beginning with the keyword's stem less its last character
//   (the stem of "happy" is "happi"), and matches the words equal to the keyword
//   or with the same stem.
// With titles only, words indexed from topic text are passed over in all three.
//
// The equality tests compare wide text; where a word sorts (the end of the scan,
// and the descent to the first leaf) is decided on the stored bytes, in the
// index's own order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fts/index_order.h"
#include "query/porter_stemmer.h"

class IndexWordEncoding;

class LeafWordMatcher {
 public:
  enum class Verdict { kPass, kMatch, kEnd };

  // `encoding` is the lookup's, shared with the descent and the scan.
  LeafWordMatcher(const std::u16string& keyword, uint32_t searchFlags, const IndexWordEncoding& encoding);

  // The word whose leaf the scan starts at.
  const KeywordBytes& DescentWord() const { return scanStartBytes_; }

  // `word` is the entry's word as wide text, `bytes` as stored.
  Verdict Examine(const std::u16string& word, std::string_view bytes, uint8_t context);

  // Whether words that still match can follow a leaf whose last word is
  // `lastWord` (stored bytes), when the scan went through the whole leaf without
  // ending.
  bool MayContinueAfter(std::string_view lastWord) const;

 private:
  enum class Mode { kWholeWord, kPrefix, kStem };

  Verdict ExamineWholeWord(const std::u16string& word);
  Verdict ExaminePrefix(const std::u16string& word, std::string_view bytes) const;
  Verdict ExamineStemmed(const std::u16string& word, std::string_view bytes) const;
  // Whether `bytes` sort after every word that begins with the scan's start word.
  bool PastScanStart(std::string_view bytes) const;

  CPorterStemmer stemmer_;
  Mode mode_;
  bool titlesOnly_;
  std::u16string keyword_;
  std::u16string keywordStem_;
  std::u16string scanStart_;
  KeywordBytes scanStartBytes_;
  const IndexWordEncoding& encoding_;
  bool found_ = false;
};

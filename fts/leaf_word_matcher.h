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
#pragma once

#include <cstdint>
#include <string>

#include "query/porter_stemmer.h"

class LeafWordMatcher {
 public:
  enum class Verdict { kPass, kMatch, kEnd };

  LeafWordMatcher(const std::u16string& keyword, uint32_t searchFlags);

  // The word whose leaf the scan starts at.
  const std::u16string& DescentWord() const { return scanStart_; }

  Verdict Examine(const std::u16string& word, uint8_t context);

  // Whether words that still match can follow a leaf whose last word is
  // `lastWord`, when the scan went through the whole leaf without ending.
  bool MayContinueAfter(const std::u16string& lastWord) const;

 private:
  enum class Mode { kWholeWord, kPrefix, kStem };

  Verdict ExamineWholeWord(const std::u16string& word);
  Verdict ExaminePrefix(const std::u16string& word) const;
  Verdict ExamineStemmed(const std::u16string& word) const;
  // Whether `word`'s first characters sort after the scan's start word.
  bool PastScanStart(const std::u16string& word) const;

  Mode mode_;
  bool titlesOnly_;
  std::u16string keyword_;
  std::u16string keywordStem_;
  std::u16string scanStart_;
  bool found_ = false;
  CPorterStemmer stemmer_;
};

/*
 * Judges the words of a leaf scan in index order: match, pass over, or end the lookup. Whether a
 * word matches is decided on its wide text, but whether the scan is past the keyword is decided on
 * the stored bytes, since the index is sorted by those. One matcher serves all leaves of a lookup,
 * so a whole-word match in one leaf still counts in the next.
 */
#include "fts/leaf_word_matcher.h"

#include "api/chmsearch.h"
#include "fts/index_word_encoding.h"
#include "platform/wide_string.h"

namespace {

// The scan starts at the keyword itself, except with stemming: at its stem less
// the last character, where the keyword's other forms begin.
std::u16string ScanStart(const std::u16string& keyword, const std::u16string& stem, bool stemming) {
  if (!stemming) return keyword;
  // A stem "creat" starts the scan at "crea"; a stem of one character is kept whole.
  std::u16string start = stem.size() > 1 ? stem.substr(0, stem.size() - 1) : stem;
  return start.empty() ? keyword : start;
}

}  // namespace

// Prefix matching wins when both flags are set. The initialisers build on one another: the stem
// needs the mode and keyword, the scan start needs the stem, and its bytes need the scan start, so
// the members must be declared in that order.
LeafWordMatcher::LeafWordMatcher(const std::u16string& keyword, uint32_t searchFlags,
                                 const IndexWordEncoding& encoding)
    : mode_((searchFlags & SEARCH_PREFIX_MATCH) != 0 ? Mode::kPrefix
            : (searchFlags & SEARCH_STEMMING) != 0   ? Mode::kStem
                                                     : Mode::kWholeWord),
      titlesOnly_((searchFlags & SEARCH_TITLES_ONLY) != 0),
      keyword_(keyword),
      keywordStem_(mode_ == Mode::kStem ? stemmer_.Stem(keyword_) : std::u16string()),
      scanStart_(ScanStart(keyword_, keywordStem_, mode_ == Mode::kStem)),
      scanStartBytes_(scanStart_, encoding.codePage()),
      encoding_(encoding) {}

LeafWordMatcher::Verdict LeafWordMatcher::Examine(const std::u16string& word, std::string_view bytes,
                                                  uint8_t context) {
  // A keyword the index's code page cannot encode is in none of its words.
  if (scanStartBytes_.In(encoding_) == nullptr) return Verdict::kEnd;
  // Returns before found_ can be set, so a later entry of the same word with a non-zero context
  // can still match.
  if (titlesOnly_ && context == 0) return Verdict::kPass;
  switch (mode_) {
    case Mode::kWholeWord: return ExamineWholeWord(word);
    case Mode::kPrefix: return ExaminePrefix(word, bytes);
    case Mode::kStem: return ExamineStemmed(word, bytes);
  }
  return Verdict::kEnd;
}

LeafWordMatcher::Verdict LeafWordMatcher::ExamineWholeWord(const std::u16string& word) {
  if (platform::EqualsNoCase(keyword_, word)) {
    found_ = true;
    return Verdict::kMatch;
  }
  // The keyword may have several entries in a row, so only the first different word after a match
  // ends the lookup.
  return found_ ? Verdict::kEnd : Verdict::kPass;
}

LeafWordMatcher::Verdict LeafWordMatcher::ExaminePrefix(const std::u16string& word, std::string_view bytes) const {
  if (word.starts_with(keyword_)) return Verdict::kMatch;
  return PastScanStart(bytes) ? Verdict::kEnd : Verdict::kPass;
}

LeafWordMatcher::Verdict LeafWordMatcher::ExamineStemmed(const std::u16string& word, std::string_view bytes) const {
  if (!platform::StartsWithNoCase(word, scanStart_)) {
    return PastScanStart(bytes) ? Verdict::kEnd : Verdict::kPass;
  }
  if (platform::EqualsNoCase(keyword_, word) || platform::EqualsNoCase(keywordStem_, stemmer_.Stem(word))) {
    return Verdict::kMatch;
  }
  // Shares the start but not the stem; forms of the keyword may still follow.
  return Verdict::kPass;
}

bool LeafWordMatcher::PastScanStart(std::string_view bytes) const {
  const std::string* start = scanStartBytes_.In(encoding_);
  return start == nullptr || SortsPastWordsBeginningWith(*start, bytes, encoding_);
}

bool LeafWordMatcher::MayContinueAfter(std::string_view lastWord) const {
  const std::string* start = scanStartBytes_.In(encoding_);
  if (start == nullptr) return false;
  // Equality continues, because the next leaf may hold another entry of the keyword: for "help", a
  // last word "help" goes on and "helper" stops.
  if (mode_ == Mode::kWholeWord) return CompareInIndexOrder(lastWord, *start, encoding_) <= 0;
  // For the start "help", a last word "helper" goes on, while "hem" already sorts past every such
  // word and stops.
  return !SortsPastWordsBeginningWith(*start, lastWord, encoding_);
}

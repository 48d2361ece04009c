#include "fts/leaf_word_matcher.h"

#include <string_view>

#include "api/chmsearch.h"
#include "platform/wide_string.h"

namespace {

std::u16string_view Head(const std::u16string& word, size_t length) {
  return std::u16string_view(word).substr(0, length);
}

}  // namespace

LeafWordMatcher::LeafWordMatcher(const std::u16string& keyword, uint32_t searchFlags)
    : mode_((searchFlags & SEARCH_PREFIX_MATCH) != 0 ? Mode::kPrefix
            : (searchFlags & SEARCH_STEMMING) != 0   ? Mode::kStem
                                                     : Mode::kWholeWord),
      titlesOnly_((searchFlags & SEARCH_TITLES_ONLY) != 0),
      keyword_(keyword),
      scanStart_(keyword) {
  if (mode_ != Mode::kStem) return;
  keywordStem_ = stemmer_.Stem(keyword_);
  scanStart_ = keywordStem_.size() > 1 ? keywordStem_.substr(0, keywordStem_.size() - 1) : keywordStem_;
  if (scanStart_.empty()) scanStart_ = keyword_;
}

LeafWordMatcher::Verdict LeafWordMatcher::Examine(const std::u16string& word, uint8_t context) {
  if (titlesOnly_ && context == 0) return Verdict::kPass;
  switch (mode_) {
    case Mode::kWholeWord: return ExamineWholeWord(word);
    case Mode::kPrefix: return ExaminePrefix(word);
    case Mode::kStem: return ExamineStemmed(word);
  }
  return Verdict::kEnd;
}

LeafWordMatcher::Verdict LeafWordMatcher::ExamineWholeWord(const std::u16string& word) {
  if (platform::EqualsNoCase(keyword_, word)) {
    found_ = true;
    return Verdict::kMatch;
  }
  return found_ ? Verdict::kEnd : Verdict::kPass;
}

LeafWordMatcher::Verdict LeafWordMatcher::ExaminePrefix(const std::u16string& word) const {
  if (word.starts_with(keyword_)) return Verdict::kMatch;
  return PastScanStart(word) ? Verdict::kEnd : Verdict::kPass;
}

LeafWordMatcher::Verdict LeafWordMatcher::ExamineStemmed(const std::u16string& word) const {
  if (!platform::StartsWithNoCase(word, scanStart_)) {
    return PastScanStart(word) ? Verdict::kEnd : Verdict::kPass;
  }
  if (platform::EqualsNoCase(keyword_, word) || platform::EqualsNoCase(keywordStem_, stemmer_.Stem(word))) {
    return Verdict::kMatch;
  }
  return Verdict::kPass;
}

bool LeafWordMatcher::PastScanStart(const std::u16string& word) const {
  return platform::CompareNoCase(scanStart_, Head(word, scanStart_.size())) < 0;
}

bool LeafWordMatcher::MayContinueAfter(const std::u16string& lastWord) const {
  if (mode_ == Mode::kWholeWord) return platform::CompareNoCase(lastWord, keyword_) <= 0;
  return !PastScanStart(lastWord);
}

#include "ranking/title_scorer.h"

#include "chmsearch.h"
#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"

namespace {

constexpr int32_t kPhraseWordLimit = CSQKeywordInfoArr::kMaxPhraseWords;
constexpr double kTitleOnlyBoost = 1.5;

bool StartsPhrase(int32_t code, int32_t currentPhrase) {
  return code % kPhraseWordLimit == 0 || code / kPhraseWordLimit != currentPhrase;
}

}  // namespace

CSRTitleScorer::CSRTitleScorer(const CSQKeywordInfoArr& keywords)
    : query(&keywords),
      flags(keywords.GetFlags()),
      useStemming((flags & SEARCH_STEMMING) != 0),
      titleBoost((flags & SEARCH_TITLES_ONLY) != 0) {
  for (int32_t k = 0; k < keywords.GetCount(); ++k) {
    std::u16string word = keywords.GetWord(k);
    for (char16_t& c : word) c = platform::ToLowerAscii(c);
    lowerKeywords_.push_back(std::move(word));
  }
}

bool CSRTitleScorer::MayHoldKeyword(const std::u16string& title) const {
  for (const std::u16string& word : lowerKeywords_) {
    if (word.empty() || word.size() > title.size()) continue;
    const char16_t first = word[0];
    const size_t last = title.size() - word.size();
    for (size_t at = 0; at <= last; ++at) {
      if (platform::ToLowerAscii(title[at]) != first) continue;
      size_t i = 1;
      while (i < word.size() && platform::ToLowerAscii(title[at + i]) == word[i]) ++i;
      if (i == word.size()) return true;
    }
  }
  return false;
}

double CSRTitleScorer::Score(const std::u16string& title) const {
  if (!useStemming && !MayHoldKeyword(title)) return 0.0;
  std::vector<std::u16string>& words = words_;
  SplitTitle(title, words);
  std::vector<int32_t>& marks = marks_;
  marks.clear();
  // Stop words are marked whenever a stop-word list is loaded, whether or not the
  // query dropped them, so that "Print the Page" still reads as in order.
  for (const std::u16string& word : words) marks.push_back(query->IsStopWord(word) ? kStopWordMark : kNoKeywordMark);
  if (!AllGroupsFound(words, marks)) return 0.0;
  double score = GroupsInTitleOrder(marks) ? 2.0 : 1.0;
  if (titleBoost) score *= kTitleOnlyBoost;
  return score;
}

void CSRTitleScorer::SplitTitle(const std::u16string& title, std::vector<std::u16string>& words) const {
  std::u16string& text = text_;
  text.assign(title);
  query->SpaceCjkText(text);
  // Punctuation becomes spaces; the runs of spaces that NormalizePunctuation would
  // collapse make no difference here, since the walk below trims each rest.
  query->BlankPunctuation(text);
  // The words' strings are reused where `words` holds some already.
  size_t count = 0;
  // Walks the text by index instead of cutting it down word by word: trims the
  // rest at both ends, takes what stands before its first space (U+0020) as the
  // next word, trimmed, and goes on after that space.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end) {
    while (begin < end && platform::IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && platform::IsWhiteSpace(text[end - 1])) --end;
    if (begin == end) break;
    const size_t space = text.find(u' ', begin);
    const size_t wordEnd = space < end ? space : end;
    size_t last = wordEnd;
    while (last > begin && platform::IsWhiteSpace(text[last - 1])) --last;
    // Only a title of white space alone yields an empty word, and no keyword is empty.
    if (last > begin) {
      if (count == words.size()) words.emplace_back();
      std::u16string& word = words[count++];
      word.assign(text, begin, last - begin);
      for (char16_t& c : word) c = platform::ToLowerAscii(c);
    }
    begin = space < end ? space + 1 : end;
  }
  words.resize(count);
}

int32_t CSRTitleScorer::FindTitleWord(const std::u16string& word, const std::vector<std::u16string>& words) const {
  for (size_t i = 0; i < words.size(); ++i) {
    if (platform::EqualsNoCase(word, words[i]) || (useStemming && stemmer.StemEqual(word, words[i]))) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool CSRTitleScorer::GroupsInTitleOrder(const std::vector<int32_t>& marks) const {
  int64_t previous = -1;
  for (const int32_t mark : marks) {
    if (mark == kStopWordMark) continue;
    if (mark == kNoKeywordMark) {
      if (previous != -1) break;
      continue;
    }
    if (mark == previous + 1) previous = mark;
  }
  return previous == query->GetLastGroup();
}

bool CSRTitleScorer::MarkKeyword(int32_t record, int32_t group, const std::vector<std::u16string>& words,
                                 std::vector<int32_t>& marks) const {
  const int32_t found = FindTitleWord(query->GetWord(record), words);
  if (found < 0) return false;
  marks[static_cast<size_t>(found)] = group;
  return true;
}

bool CSRTitleScorer::EndsPhrase(int32_t record) const {
  int32_t group = -1;
  int32_t code = -1;
  int32_t nextGroup = -1;
  int32_t nextCode = -1;
  query->GetKeywordInfo(record, group, code);
  if (!query->GetKeywordInfo(record + 1, nextGroup, nextCode)) return true;
  return nextCode < 0 || StartsPhrase(nextCode, code / kPhraseWordLimit);
}

bool CSRTitleScorer::AllGroupsFound(const std::vector<std::u16string>& words, std::vector<int32_t>& marks) const {
  const int32_t recordCount = query->GetCount();
  // A query without keywords matches no title.
  if (recordCount == 0) return false;
  int32_t currentGroup = -1;
  bool groupSatisfied = false;
  int32_t currentPhrase = -1;
  bool phraseFoundSoFar = false;
  for (int32_t k = 0; k < recordCount; ++k) {
    int32_t group = -1;
    int32_t code = -1;
    query->GetKeywordInfo(k, group, code);
    if (k > 0 && group != currentGroup) {
      if (!groupSatisfied) return false;
      groupSatisfied = false;
    }
    currentGroup = group;
    if (code < 0) {
      currentPhrase = -1;
      if (MarkKeyword(k, group, words, marks)) groupSatisfied = true;
      continue;
    }
    if (StartsPhrase(code, currentPhrase)) {
      currentPhrase = code / kPhraseWordLimit;
      phraseFoundSoFar = true;
    }
    // Later words of a phrase are looked up only while all earlier ones were found.
    if (phraseFoundSoFar) phraseFoundSoFar = MarkKeyword(k, group, words, marks);
    if (phraseFoundSoFar && EndsPhrase(k)) groupSatisfied = true;
  }
  return groupSatisfied;
}

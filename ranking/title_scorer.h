// Scores a topic title by how the query's keyword groups occur among its words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "query/porter_stemmer.h"

class CSQKeywordInfoArr;

class CSRTitleScorer {
 public:
  // Mark of a title word that is a stop word; such words may stand between the
  // groups of an in-order title.
  static constexpr int32_t kStopWordMark = 4982;
  // Mark of a title word at which no keyword was found.
  static constexpr int32_t kNoKeywordMark = -1;

  // `keywords` is not owned and must outlive the scorer; its flags decide
  // stemming (SEARCH_STEMMING) and the title-only boost (SEARCH_TITLES_ONLY).
  explicit CSRTitleScorer(const CSQKeywordInfoArr& keywords);

  // 0 when some keyword group is missing from the title, 1 when all are there,
  // 2 when they also stand in query order; times 1.5 for a title-only search.
  double Score(const std::u16string& title) const;

  // Cuts the title into lower-cased words at the same characters a query is cut.
  void SplitTitle(const std::u16string& title, std::vector<std::u16string>& words) const;
  // Index of the first title word equal to `word` (ignoring case; or, with
  // stemming, of the same stem); -1 when there is none.
  int32_t FindTitleWord(const std::u16string& word, const std::vector<std::u16string>& words) const;
  // True when, from left to right, the marks show group 0, then 1, ..., up to the
  // last group, with only stop words and words of other groups between them.
  bool GroupsInTitleOrder(const std::vector<int32_t>& marks) const;

 private:
  // Looks the keywords up record by record, marking the title words found with
  // their group; true when every group has an alternative fully in the title.
  bool AllGroupsFound(const std::vector<std::u16string>& words, std::vector<int32_t>& marks) const;
  // Looks record `record` up and marks the word found; true when it was found.
  bool MarkKeyword(int32_t record, int32_t group, const std::vector<std::u16string>& words,
                   std::vector<int32_t>& marks) const;
  // True when record `record` (a word of a phrase) is the phrase's last word.
  bool EndsPhrase(int32_t record) const;
  // Whether some keyword stands in the title as it is, ignoring case (A-Z). Every
  // title word is a run of the title's own characters, so a title without any
  // keyword in it has no word equal to one: it scores 0 without being cut up.
  // Not for stemming, which also finds words that only share a stem.
  bool MayHoldKeyword(const std::u16string& title) const;

  // Scratch of Score, kept from one title to the next so that scoring a whole set
  // does not allocate anew for every title. A scorer serves one thread.
  mutable std::u16string text_;
  mutable std::vector<std::u16string> words_;
  mutable std::vector<int32_t> marks_;

  // The keywords, lower-cased (A-Z), for MayHoldKeyword.
  std::vector<std::u16string> lowerKeywords_;

  const CSQKeywordInfoArr* query;
  uint32_t flags;
  CPorterStemmer stemmer;
  bool useStemming;
  bool titleBoost;
};

// CSQKeywordInfoArr: the search query (SQ) as an array of keyword records.
//
// The parsed search query: one record per keyword, with the keyword group it
// belongs to and, for words of a phrase, where in which phrase it stands.
//
// A query is words separated by spaces and phrases between double quotes; there
// are no operators. Listed punctuation separates words. With a synonym and
// stop-word handler, stop words can be dropped and a term can be replaced by all
// words of its synonym group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSynStopHandler;

class CSQKeywordInfoArr {
 public:
  struct KEYWORD_INFO {
    std::u16string word;
    // Keyword group (one query term after stop-word removal), 0 for the first.
    int32_t groupIndex = -1;
    // -1 for a word on its own; else phrase index * kMaxPhraseWords + position.
    int32_t phraseCode = -1;
  };

  // The phrase code leaves room for this many words per phrase; words beyond it
  // are dropped from the phrase.
  static constexpr int32_t kMaxPhraseWords = 100;

  // `handler` may be null (no synonyms, no stop words) and is not owned; it must
  // outlive this object. A `languageId` of 0 stands for the system's default language.
  CSQKeywordInfoArr(const CSynStopHandler* handler, uint32_t languageId, uint32_t searchFlags);

  // Parses `query` into the keyword records; true when the query held at least one
  // token (also when every token was a stop word). Meant to be called once.
  bool Parse(const std::u16string& query);

  int32_t GetCount() const;
  // Throws std::invalid_argument for an index outside 0 .. GetCount() - 1.
  std::u16string GetWord(int32_t index) const;
  // False, leaving the outputs alone, for an index outside 0 .. GetCount() - 1.
  bool GetKeywordInfo(int32_t index, int32_t& groupIndex, int32_t& phraseCode) const;
  // Number of keyword groups minus one; -1 when there is none.
  int32_t GetLastGroup() const;
  uint32_t GetFlags() const;
  const std::u16string& GetQueryText() const;

  // The handler's stop-word test; false without a handler.
  bool IsStopWord(const std::u16string& word) const;

  // Listed punctuation becomes a space, then runs of spaces become one; the text
  // is not trimmed. Some letters count as punctuation in a few languages.
  std::u16string NormalizePunctuation(std::u16string_view text) const;
  static std::u16string NormalizePunctuation(std::u16string_view text, uint32_t languageId);
  // The first step of NormalizePunctuation alone, in place: for callers that cut
  // the text at spaces and skip empty words, to whom runs of spaces are one space.
  void BlankPunctuation(std::u16string& text) const;

  // In Chinese, Japanese and Korean text, where words are not separated by
  // spaces, every non-ASCII character is taken as a word of its own: a space is
  // put after each one, runs of spaces collapsed and the ends trimmed. Other
  // languages' text is left alone.
  void SpaceCjkText(std::u16string& text) const;
  static void SpaceCjkText(std::u16string& text, uint32_t languageId);

  // Appends the words and phrases of `text` to `tokens`; true when `tokens` is
  // not empty afterwards.
  bool Tokenize(const std::u16string& text, std::vector<std::u16string>& tokens) const;
  static bool Tokenize(const std::u16string& text, uint32_t languageId, std::vector<std::u16string>& tokens);

  // The last step of Parse: appends `members` (one record per group member) to the
  // keyword records, each member that is not exactly one word split into the
  // words of a phrase. Members are normalised in place.
  void ExpandPhrases(std::vector<KEYWORD_INFO>& members);

 private:

  // Steps of Parse: the query's terms become group members, with stop words
  // dropped and synonyms expanded.
  std::vector<KEYWORD_INFO> MakeGroupMembers(const std::vector<std::u16string>& tokens);
  void AddGroup(std::vector<KEYWORD_INFO>& members, const std::u16string& word);
  void AddSynonymGroup(std::vector<KEYWORD_INFO>& members, const std::vector<std::u16string>& synonyms);

  std::vector<KEYWORD_INFO> keywords;
  int32_t lastGroup = -1;
  const CSynStopHandler* synStopHandler = nullptr;
  uint32_t lcid = 0;
  uint32_t flags = 0;
  std::u16string queryText;
  bool parsed = false;
  bool hasHandler = false;
  bool useSynonyms = false;
  bool useStopWords = false;
};

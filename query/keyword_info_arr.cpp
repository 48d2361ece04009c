/*
 * Turns a search query into a flat list of keywords, each with a group number and a phrase code.
 * Parse cuts the query into tokens, drops stop words and brings in synonyms as the flags ask, and
 * finally breaks every member of several words into its single words. Alternatives for the same
 * part of the query share a group number; the words of a phrase have consecutive phrase codes, and
 * a word on its own has -1. The same tokenizer serves the query and, later, each group member, so
 * both are split alike.
 */
#include "query/keyword_info_arr.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "chmsearch.h"
#include "language_ids.h"
#include "platform/system_locale.h"
#include "platform/utf16.h"
#include "platform/wide_string.h"
#include "query/syn_stop_handler.h"

namespace {

constexpr char16_t kQuote = u'"';

bool SeparatesCjkCharacters(uint32_t lcid) {
  return lcid == lang::kChineseTaiwan || lcid == lang::kChinesePrc || lcid == lang::kKorean ||
         lcid == lang::kJapanese;
}

bool IsPunctuation(char16_t c, uint32_t lcid) {
  switch (c) {
    case u'.': case u',': case u':': case u';':
    case u'-': case u'?': case u'!': case u'/':
    case u'(': case u')': case u'%':
    case 0x00AE:  // registered sign
    case 0x2011:  // non-breaking hyphen
      return true;
    case 0x03A7:  // Greek capital chi
    case 0x03C7:  // Greek small chi
      // CCharFolder ends a Greek or Russian word at these letters. Blanked here, they split the
      // word instead, and what follows becomes a token of its own.
      return lcid == lang::kGreek;
    case 0x0447:  // Cyrillic small che
      return lcid == lang::kRussian;
    default:
      return false;
  }
}

// Every punctuation character of `text` becomes a space.
void BlankPunctuationIn(std::u16string& text, uint32_t languageId) {
  for (char16_t& c : text) {
    if (IsPunctuation(c, languageId)) c = u' ';
  }
}

// Moves the trimmed buffer to `tokens` unless it is blank.
void FlushToken(std::u16string& buffer, std::vector<std::u16string>& tokens) {
  std::u16string token = platform::Trim(buffer);
  if (!token.empty()) tokens.push_back(std::move(token));
  buffer.clear();
}

// An odd double quote has no partner; the last one is taken as a plain space so
// that what follows it is read as words.
void DropUnpairedQuote(std::u16string& text) {
  // An odd count means at least one quote exists, so rfind cannot fail.
  if (std::count(text.begin(), text.end(), kQuote) % 2 != 0) text[text.rfind(kQuote)] = u' ';
}

}  // namespace

// A language of 0 stands for the system default. Synonyms need a handler, because MakeGroupMembers
// uses it unchecked; stop words go by the flag alone, as IsStopWord tests for null. `hasHandler`
// must be declared before `useSynonyms`, which reads it during initialization.
CSQKeywordInfoArr::CSQKeywordInfoArr(const CSynStopHandler* handler, uint32_t languageId,
                                     uint32_t searchFlags)
    : synStopHandler(handler),
      lcid(languageId != 0 ? languageId : platform::SystemDefaultLcid()),
      flags(searchFlags),
      hasHandler(handler != nullptr),
      useSynonyms(hasHandler && (searchFlags & SEARCH_SYNONYMS) != 0),
      useStopWords((searchFlags & SEARCH_STOP_WORDS) != 0) {}

// Fails only when the query holds no token at all. A query made up of stop words succeeds and adds
// no keyword. `parsed` stays false until the list is complete.
bool CSQKeywordInfoArr::Parse(const std::u16string& query) {
  parsed = false;
  queryText = query;
  std::u16string text = query;
  // Has to come before Tokenize, which cuts at spaces and quotes and would otherwise take a run of
  // Chinese characters as one word.
  SpaceCjkText(text);
  std::vector<std::u16string> tokens;
  if (!Tokenize(text, tokens)) return false;
  std::vector<KEYWORD_INFO> members = MakeGroupMembers(tokens);
  ExpandPhrases(members);
  parsed = true;
  return true;
}

// Walks the tokens, widening `candidate` while it may still grow into a synonym entry. If the
// handler has synonyms for "new york" but not for "new", the tokens new, york, hotel go: "new" is
// only a prefix, `lookAhead` becomes 1, "new york" matches, and `position` moves on by 2 to
// "hotel".
std::vector<CSQKeywordInfoArr::KEYWORD_INFO> CSQKeywordInfoArr::MakeGroupMembers(
    const std::vector<std::u16string>& tokens) {
  std::vector<KEYWORD_INFO> members;
  std::vector<std::u16string> synonyms;
  std::vector<std::u16string> prefixedEntries;
  std::u16string candidate;
  size_t position = 0;
  // While `pending`, `candidate` is token `position` followed by the next
  // `lookAhead` tokens: the start of a synonym entry of several words.
  size_t lookAhead = 0;
  bool pending = false;
  while (position < tokens.size()) {
    if (pending) {
      if (position + lookAhead >= tokens.size()) {
        // The query ended before the entry did: the first word stands alone.
        AddGroup(members, tokens[position]);
        ++position;
        pending = false;
        lookAhead = 0;
        continue;
      }
      candidate += u' ';
      candidate += tokens[position + lookAhead];
    } else {
      candidate = tokens[position];
    }
    // Tested before the synonyms, so a dropped word uses up no group number and cannot start a
    // synonym entry.
    if (useStopWords && IsStopWord(candidate)) {
      ++position;
      continue;
    }
    if (!useSynonyms) {
      AddGroup(members, candidate);
      ++position;
      continue;
    }
    synonyms.clear();
    // The shortest match wins: once a candidate has synonyms, no longer entry beginning with it is
    // tried. Only the returned list goes into the group, so the typed word stays a keyword just
    // when the handler lists it.
    if (synStopHandler->GetSynonyms(candidate, synonyms)) {
      AddSynonymGroup(members, synonyms);
      if (pending) position += lookAhead;
      pending = false;
      lookAhead = 0;
      ++position;
      continue;
    }
    prefixedEntries.clear();
    if (synStopHandler->HasSynonymPrefix(candidate, prefixedEntries)) {
      pending = true;
      ++lookAhead;
      continue;
    }
    // The longer entry did not come about. Only the first token is used up; those looked at ahead
    // are tried again from the next position.
    if (pending) candidate = tokens[position];
    AddGroup(members, candidate);
    pending = false;
    lookAhead = 0;
    ++position;
  }
  return members;
}

void CSQKeywordInfoArr::AddGroup(std::vector<KEYWORD_INFO>& members, const std::u16string& word) {
  ++lastGroup;
  members.push_back({word, lastGroup, -1});
}

void CSQKeywordInfoArr::AddSynonymGroup(std::vector<KEYWORD_INFO>& members,
                                        const std::vector<std::u16string>& synonyms) {
  ++lastGroup;
  for (const std::u16string& synonym : synonyms) members.push_back({synonym, lastGroup, -1});
}

// The phrase code packs two numbers, phrase index times kMaxPhraseWords plus the place in the
// phrase, so the third word of the second phrase has kMaxPhraseWords + 2. Division and remainder
// give both back.
void CSQKeywordInfoArr::ExpandPhrases(std::vector<KEYWORD_INFO>& members) {
  // Beyond this phrase index the phrase code would overflow.
  constexpr int32_t kMaxPhraseIndex = std::numeric_limits<int32_t>::max() / kMaxPhraseWords - 1;
  int32_t phraseIndex = -1;
  std::vector<std::u16string> words;
  for (KEYWORD_INFO& member : members) {
    // Synonyms come from the handler and have not been through the spacing that Parse gave the
    // query.
    SpaceCjkText(member.word);
    words.clear();
    // A quoted phrase lost its quotes in the first pass, so its spaces now separate words.
    Tokenize(platform::Trim(member.word), words);
    if (words.size() == 1) {
      keywords.push_back(member);
      continue;
    }
    // Goes on instead of stopping, because single words further on need no phrase index and are
    // still added.
    if (phraseIndex >= kMaxPhraseIndex) continue;
    ++phraseIndex;
    // Words past the limit are left out; their codes would run into those of the next phrase.
    const size_t kept = std::min(words.size(), static_cast<size_t>(kMaxPhraseWords));
    for (size_t j = 0; j < kept; ++j) {
      keywords.push_back({words[j], member.groupIndex,
                          phraseIndex * kMaxPhraseWords + static_cast<int32_t>(j)});
    }
  }
}

int32_t CSQKeywordInfoArr::GetCount() const { return static_cast<int32_t>(keywords.size()); }

std::u16string CSQKeywordInfoArr::GetWord(int32_t index) const {
  // Throws on a bad index, whereas GetKeywordInfo returns false and leaves its outputs untouched.
  if (index < 0 || index >= GetCount()) throw std::invalid_argument("keyword index out of range");
  return keywords[static_cast<size_t>(index)].word;
}

bool CSQKeywordInfoArr::GetKeywordInfo(int32_t index, int32_t& groupIndex, int32_t& phraseCode) const {
  if (index < 0 || index >= GetCount()) return false;
  const KEYWORD_INFO& keyword = keywords[static_cast<size_t>(index)];
  groupIndex = keyword.groupIndex;
  phraseCode = keyword.phraseCode;
  return true;
}

int32_t CSQKeywordInfoArr::GetLastGroup() const { return lastGroup; }

uint32_t CSQKeywordInfoArr::GetFlags() const { return flags; }

const std::u16string& CSQKeywordInfoArr::GetQueryText() const { return queryText; }

bool CSQKeywordInfoArr::IsStopWord(const std::u16string& word) const {
  return synStopHandler != nullptr && synStopHandler->IsStopWord(word);
}

std::u16string CSQKeywordInfoArr::NormalizePunctuation(std::u16string_view text) const {
  return NormalizePunctuation(text, lcid);
}

std::u16string CSQKeywordInfoArr::NormalizePunctuation(std::u16string_view text, uint32_t languageId) {
  std::u16string normalized(text);
  BlankPunctuationIn(normalized, languageId);
  // Blanking can leave several spaces in a row: "a - b" turns into "a", three spaces, "b", and
  // only here into "a b". The ends are not trimmed.
  platform::CollapseSpaces(normalized);
  return normalized;
}

void CSQKeywordInfoArr::BlankPunctuation(std::u16string& text) const { BlankPunctuationIn(text, lcid); }

void CSQKeywordInfoArr::SpaceCjkText(std::u16string& text) const { SpaceCjkText(text, lcid); }

void CSQKeywordInfoArr::SpaceCjkText(std::u16string& text, uint32_t languageId) {
  if (!SeparatesCjkCharacters(languageId)) return;
  std::u16string spaced;
  // Each code unit adds at most one space, so twice the length is enough.
  spaced.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    spaced.push_back(c);
    // A character outside the basic plane is one character in two code units;
    // the space goes after its second half.
    if (platform::StartsSurrogatePair(text, i)) continue;
    // Only non-ASCII characters get a space behind them: "中文ab" becomes "中 文 ab", with the Latin
    // letters kept together.
    if (c > 0x7F) spaced.push_back(u' ');
  }
  platform::CollapseSpaces(spaced);
  text = platform::Trim(spaced);
}

bool CSQKeywordInfoArr::Tokenize(const std::u16string& text, std::vector<std::u16string>& tokens) const {
  return Tokenize(text, lcid, tokens);
}

// Appends to `tokens` without clearing it, and the result tells whether the vector holds anything
// afterwards, so callers pass it empty.
bool CSQKeywordInfoArr::Tokenize(const std::u16string& text, uint32_t languageId,
                                 std::vector<std::u16string>& tokens) {
  std::u16string work = platform::Trim(platform::ToLower(text));
  // Blanked punctuation may leave new spaces at the ends, hence the second trim. Quotes are not
  // punctuation and survive to mark phrases.
  work = platform::Trim(NormalizePunctuation(work, languageId));
  DropUnpairedQuote(work);
  bool insideQuotes = false;
  std::u16string phrase;
  std::u16string word;
  for (const char16_t c : work) {
    if (c == kQuote) {
      // The quotes are paired by now, so the loop always ends outside them. red "blue sky" car
      // gives red, blue sky, car; two quoted parts with nothing between them run together into one
      // phrase.
      insideQuotes = !insideQuotes;
    } else if (insideQuotes) {
      phrase.push_back(c);
    } else {
      // A phrase ends at the first character after its closing quote, so letters
      // glued to both sides of a quoted part join into one word.
      FlushToken(phrase, tokens);
      if (c == u' ') FlushToken(word, tokens);
      else word.push_back(c);
    }
  }
  // A phrase still held here closed the text, so the word in front of it goes first.
  FlushToken(word, tokens);
  FlushToken(phrase, tokens);
  return !tokens.empty();
}

#include "query/porter_stemmer.h"

#include <array>
#include <cstddef>

#include "platform/wide_string.h"

namespace {

// Words this long or longer match no table ending: very long tokens are usually
// not words at all, and leaving them alone keeps the work per word bounded.
constexpr std::size_t kSuffixWordLimit = 70;

struct SuffixRule {
  std::u16string_view suffix;
  std::u16string_view replacement;
};

// Rows are tried in this order; a row whose ending matches but whose condition
// fails lets the following rows have their turn.
constexpr std::array<SuffixRule, 22> kStep2Rules{{
    {u"ational", u"ate"}, {u"tional", u"tion"}, {u"enci", u"ence"},
    {u"anci", u"ance"},   {u"izer", u"ize"},    {u"iser", u"ize"},
    {u"abli", u"able"},   {u"alli", u"al"},     {u"entli", u"ent"},
    {u"eli", u"e"},       {u"ousli", u"ous"},   {u"ization", u"ize"},
    {u"isation", u"ize"}, {u"ation", u"ate"},   {u"ator", u"ate"},
    {u"alism", u"al"},    {u"iveness", u"ive"}, {u"fulness", u"ful"},
    {u"ousness", u"ous"}, {u"aliti", u"al"},    {u"iviti", u"ive"},
    {u"biliti", u"ble"},
}};

constexpr std::array<SuffixRule, 8> kStep3Rules{{
    {u"icate", u"ic"}, {u"ative", u""}, {u"alize", u"al"}, {u"alise", u"al"},
    {u"iciti", u"ic"}, {u"ical", u"ic"}, {u"ful", u""},    {u"ness", u""},
}};

constexpr std::array<std::u16string_view, 21> kStep4Suffixes{
    u"al",  u"ance", u"ence", u"er",  u"ic",  u"able", u"ible",
    u"ant", u"ement", u"ment", u"ent", u"sion", u"tion", u"ou",
    u"ism", u"ate",  u"iti",  u"ous", u"ive", u"ize",  u"ise",
};

bool IsPlainVowel(char16_t c) {
  return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

// A y sounds as a vowel only after a consonant. The letter before the first one
// is taken to be a vowel, and a y before a y counts as a vowel too, so the
// decision never needs more than one letter of look-back.
bool IsVowelAt(std::u16string_view text, std::size_t index) {
  const char16_t letter = text[index];
  if (IsPlainVowel(letter)) return true;
  if (letter != u'y' || index == 0) return false;
  const char16_t before = text[index - 1];
  return !IsPlainVowel(before) && before != u'y';
}

bool IsConsonantAt(std::u16string_view text, std::size_t index) {
  return !IsVowelAt(text, index);
}

// Counts each run of vowels that a consonant follows.
int Measure(std::u16string_view text) {
  int measure = 0;
  bool afterVowel = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool vowel = IsVowelAt(text, i);
    if (afterVowel && !vowel) ++measure;
    afterVowel = vowel;
  }
  return measure;
}

bool ContainsVowel(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsVowelAt(text, i)) return true;
  }
  return false;
}

bool EndsConsonantVowelConsonant(std::u16string_view text) {
  const std::size_t size = text.size();
  if (size < 3) return false;
  const char16_t last = text[size - 1];
  if (last == u'w' || last == u'x' || last == u'y') return false;
  return IsConsonantAt(text, size - 1) && IsVowelAt(text, size - 2) &&
         IsConsonantAt(text, size - 3);
}

bool EndsWithLetter(std::u16string_view text, char16_t letter) {
  return !text.empty() && text.back() == letter;
}

// The matching that every table ending and named suffix goes through: the stem
// left over must not be empty, and over-long words never match.
bool EndsWithSuffix(std::u16string_view word, std::u16string_view suffix) {
  return word.size() > suffix.size() && word.size() < kSuffixWordLimit &&
         word.ends_with(suffix);
}

std::u16string_view StemBefore(std::u16string_view word, std::u16string_view suffix) {
  return word.substr(0, word.size() - suffix.size());
}

// Replacements are never longer than what they replace, so the working copy
// never grows past its first allocation.
void ReplaceSuffix(std::u16string& word, std::size_t suffixLength,
                   std::u16string_view replacement) {
  word.resize(word.size() - suffixLength);
  word.append(replacement);
}

void RemoveLastLetter(std::u16string& word) { word.pop_back(); }

// A plural s goes unless it is the second of a double s («caress»).
void StripPlural(std::u16string& word) {
  if (!EndsWithLetter(word, u's')) return;
  if (EndsWithSuffix(word, u"sses") || EndsWithSuffix(word, u"ies")) {
    ReplaceSuffix(word, 2, u"");
    return;
  }
  const bool doubleS = word.size() >= 2 && word[word.size() - 2] == u's';
  if (!doubleS) RemoveLastLetter(word);
}

// Any two equal letters count, vowels included («see»).
bool EndsInDoubleLetterOtherThanLSZ(std::u16string_view word) {
  const std::size_t size = word.size();
  if (size < 2 || word[size - 1] != word[size - 2]) return false;
  const char16_t last = word[size - 1];
  return last != u'l' && last != u's' && last != u'z';
}

// What is left after "ed" or "ing" often lost an e or gained a doubled letter
// when the ending was added; this puts the word back into its base shape.
void RepairAfterInflection(std::u16string& word) {
  if (EndsWithSuffix(word, u"at") || EndsWithSuffix(word, u"bl") ||
      EndsWithSuffix(word, u"iz")) {
    word.push_back(u'e');
    return;
  }
  if (EndsInDoubleLetterOtherThanLSZ(word)) {
    RemoveLastLetter(word);
  } else if (Measure(word) == 1 && EndsConsonantVowelConsonant(word)) {
    word.push_back(u'e');
  }
}

bool StripInflection(std::u16string& word, std::u16string_view suffix) {
  if (!EndsWithSuffix(word, suffix) || !ContainsVowel(StemBefore(word, suffix))) return false;
  ReplaceSuffix(word, suffix.size(), u"");
  RepairAfterInflection(word);
  return true;
}

// Past tense and present participle.
void StripPastAndParticiple(std::u16string& word) {
  constexpr std::u16string_view kEed = u"eed";
  if (EndsWithSuffix(word, kEed)) {
    if (Measure(StemBefore(word, kEed)) > 0) RemoveLastLetter(word);
    return;
  }
  if (!StripInflection(word, u"ed")) StripInflection(word, u"ing");
}

void TurnFinalYIntoI(std::u16string& word) {
  constexpr std::u16string_view kY = u"y";
  if (EndsWithSuffix(word, kY) && ContainsVowel(StemBefore(word, kY))) word.back() = u'i';
}

template <std::size_t N>
void ApplyFirstRule(std::u16string& word, const std::array<SuffixRule, N>& rules) {
  for (const SuffixRule& rule : rules) {
    if (EndsWithSuffix(word, rule.suffix) && Measure(StemBefore(word, rule.suffix)) > 0) {
      ReplaceSuffix(word, rule.suffix.size(), rule.replacement);
      return;
    }
  }
}

void StripFinalSuffix(std::u16string& word) {
  for (std::u16string_view suffix : kStep4Suffixes) {
    if (EndsWithSuffix(word, suffix) && Measure(StemBefore(word, suffix)) > 1) {
      ReplaceSuffix(word, suffix.size(), u"");
      return;
    }
  }
}

// A final e stays when it keeps a short word's vowel long («rate»).
void StripFinalE(std::u16string& word) {
  if (!EndsWithLetter(word, u'e')) return;
  const int measure = Measure(word);
  const std::u16string_view withoutE = std::u16string_view(word).substr(0, word.size() - 1);
  if (measure > 1 || (measure == 1 && !EndsConsonantVowelConsonant(withoutE))) {
    RemoveLastLetter(word);
  }
}

void UndoubleFinalL(std::u16string& word) {
  const std::size_t size = word.size();
  const bool endsInDoubleL = size >= 2 && word[size - 1] == u'l' && word[size - 2] == u'l';
  if (endsInDoubleL && Measure(word) > 1) RemoveLastLetter(word);
}

std::u16string StemWord(std::u16string_view original) {
  std::u16string word(original);
  StripPlural(word);
  StripPastAndParticiple(word);
  TurnFinalYIntoI(word);
  ApplyFirstRule(word, kStep2Rules);
  ApplyFirstRule(word, kStep3Rules);
  StripFinalSuffix(word);
  StripFinalE(word);
  UndoubleFinalL(word);
  return word;
}

}  // namespace

std::u16string CPorterStemmer::Stem(std::u16string_view word) const {
  try {
    return StemWord(word);
  } catch (...) {
    return std::u16string(word);
  }
}

bool CPorterStemmer::StemEqual(std::u16string_view first,
                               std::u16string_view second) const noexcept {
  try {
    return platform::EqualsNoCase(StemWord(first), StemWord(second));
  } catch (...) {
    return false;
  }
}

// Suffix-stripping stemmer for English words, used when a search asks for
// stemming: two words count as the same word when their stems are equal.
//
// Nothing is cached or stored: callers stem both sides at the moment they compare,
// so the only requirement on the rules is that they are applied the same way to
// both words. The stemmer is case-sensitive on purpose: endings and vowels are
// lower-case ASCII only, so a word in capitals keeps its ending.
#pragma once

#include <string>
#include <string_view>

class CPorterStemmer {
 public:
  // The stem of `word`. Never throws for a reason inside the rules; should the
  // working copy fail to allocate, the word itself comes back.
  std::u16string Stem(std::u16string_view word) const;

  // True when the stems of both words are equal, ignoring the case of A to Z.
  // False on any internal failure.
  bool StemEqual(std::u16string_view first, std::u16string_view second) const noexcept;
};

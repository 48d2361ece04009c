// The order in which a full-text index sorts its words, and a keyword in the byte
// forms it is compared in.
//
// The compiler sorts the words by their bytes in the index's own encoding (the
// file's code page, or UTF-8), not by their UTF-16 text: in code page 936 or 932,
// or for characters 0x80 to 0x9F of 1252, the two orders differ. So the descent of
// the word tree and the end of a leaf scan compare the keyword's bytes with the
// entries' stored bytes: unsigned, with A to Z folded to a to z in single-byte
// characters only. A trail byte of a double-byte character may lie in 0x41 to
// 0x5A, and is not a letter there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class IndexWordEncoding;

// Three-way comparison of two byte strings in index order: <0, 0 or >0.
int CompareInIndexOrder(std::string_view left, std::string_view right, const IndexWordEncoding& encoding);

// Whether `word` sorts after every word that begins with `start`: its first
// start.size() bytes sort after `start`.
bool SortsPastWordsBeginningWith(std::string_view start, std::string_view word, const IndexWordEncoding& encoding);

// A keyword encoded once for one file, in both encodings its index may use.
class KeywordBytes {
 public:
  KeywordBytes(const std::u16string& keyword, unsigned codePage);

  // The keyword's bytes in the index's encoding; null when the code page cannot
  // encode it, so that it cannot be in the index. While the encoding is not
  // settled, the UTF-8 bytes: only ASCII words have been met, and against those
  // both forms sort alike.
  const std::string* In(const IndexWordEncoding& encoding) const;

 private:
  std::string utf8_;
  std::optional<std::string> codePage_;
};

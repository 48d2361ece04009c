// The encoding of one file's index words, as one lookup learns it.
//
// The usual compiler stores the words in the code page of the file's language and
// sorts them by those bytes; Free Pascal's compiler writes UTF-8. The index does not
// say which, so its words tell: the first node a lookup reads that holds words
// outside ASCII settles it, UTF-8 when every such word is well-formed UTF-8 and the
// code page otherwise. Until then the lookup has compared only ASCII words, and
// those sort the same way against the keyword in either encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CHMFile;
class WordTreeNode;

class IndexWordEncoding {
 public:
  // With `file`, whose string table is in its code page, words beyond ASCII are in
  // the code page too: a node of a few short words might happen to be well-formed
  // UTF-8.
  explicit IndexWordEncoding(unsigned codePage, const CHMFile* file = nullptr) : codePage_(codePage), file_(file) {}

  // Settles the encoding from the node's words, unless it is settled already.
  void Learn(const WordTreeNode& node);

  bool IsSettled() const { return state_ != State::kUnknown; }
  bool IsUtf8() const { return state_ == State::kUtf8; }
  unsigned codePage() const { return codePage_; }

  // Whether `byte`, where a character starts, is the first of a two-byte character.
  // UTF-8 and single-byte code pages have none that matter here: every byte below
  // 0x80 is a character of its own.
  bool IsLeadByte(uint8_t byte) const;

  // An index word as wide text, for the matcher's equality tests. Valid until the
  // next call; ASCII words are widened into the reused buffer without a decoder.
  const std::u16string& Widen(std::string_view bytes);

 private:
  enum class State { kUnknown, kCodePage, kUtf8 };

  unsigned codePage_;
  const CHMFile* file_;
  State state_ = State::kUnknown;
  std::u16string text_;
};

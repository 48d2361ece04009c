// The removal of tags as a stage of the body text stream.
#pragma once

#include <cstddef>
#include <string_view>

#include "topics/character_scan.h"

namespace topic_text {

// Removes every stretch from a "<" through the first ">" after it; a "<" with no ">"
// after it removes the rest of the stream. This is what a StretchRemover gives for
// these two markers, with nothing of its bookkeeping: a marker of one character
// opens a tag as soon as it is seen, and no removal can join kept characters into
// a new "<", so nothing is ever held back. Most of a page is tags, so this stage
// is the one that sees every character and hands on the most pieces.
//
// `Next` has Push(std::u16string_view) and Finish().
template <class Next>
class TagRemover {
 public:
  explicit TagRemover(Next& next) : next_(next) {}

  void Push(std::u16string_view text) {
    using namespace scan_detail;
    // Where the kept text that has not been handed on yet begins, outside a tag.
    size_t keptFrom = 0;
    size_t block = 0;
    // Tags are a few characters apart, so both ends are found in one load of a block
    // and each is then one bit to take, not one scan.
    for (; block + kBlockCount <= text.size(); block += kBlockCount) {
      BlockBits opens = 0;
      BlockBits closes = 0;
      EqualBlockBits(text, block, u'<', u'>', opens, closes);
      for (;;) {
        BlockBits& ends = inTag_ ? closes : opens;
        if (ends == 0) break;
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(ends));
        if (inTag_) {
          keptFrom = block + bit + 1;
        } else if (block + bit > keptFrom) {
          next_.Push(text.substr(keptFrom, block + bit - keptFrom));
        }
        inTag_ = !inTag_;
        opens &= BitsAbove(bit);
        closes &= BitsAbove(bit);
      }
    }
    for (; block < text.size(); ++block) {
      const char16_t c = text[block];
      if (inTag_ && c == u'>') {
        inTag_ = false;
        keptFrom = block + 1;
      } else if (!inTag_ && c == u'<') {
        if (block > keptFrom) next_.Push(text.substr(keptFrom, block - keptFrom));
        inTag_ = true;
      }
    }
    if (!inTag_ && keptFrom < text.size()) next_.Push(text.substr(keptFrom));
  }

  void Finish() { next_.Finish(); }

 private:
  Next& next_;
  bool inTag_ = false;
};

}  // namespace topic_text

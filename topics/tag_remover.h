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
    size_t at = 0;
    while (at < text.size()) {
      if (inTag_) {
        const size_t end = FindLowered(text, u'>', at);
        if (end == text.size()) return;
        inTag_ = false;
        at = end + 1;
      } else {
        const size_t start = FindLowered(text, u'<', at);
        if (start > at) next_.Push(text.substr(at, start - at));
        if (start == text.size()) return;
        inTag_ = true;
        at = start + 1;
      }
    }
  }

  void Finish() { next_.Finish(); }

 private:
  Next& next_;
  bool inTag_ = false;
};

}  // namespace topic_text

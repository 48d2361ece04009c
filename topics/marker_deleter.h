// Deleting every occurrence of a marker from a stream of text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "topics/marker_matcher.h"

namespace topic_text {

// Deletes the occurrences of `marker` found scanning the incoming text once from
// left to right: text that comes together around a deleted one is not searched
// again ("&#1&#160;60;" keeps "&#160;"). The characters that could still be the
// start of an occurrence are held back, at most the marker's length.
//
// `Next` has Push(std::u16string_view) and Finish().
template <class Next>
class MarkerDeleter {
 public:
  MarkerDeleter(const MarkerMatcher& marker, Next& next) : marker_(marker), next_(next) {}

  void Push(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size()) {
      if (held_ == 0) {
        const size_t begin = marker_.FindBegin(text, at);
        if (begin > at) next_.Push(text.substr(at, begin - at));
        at = begin;
        if (at == text.size()) break;
      }
      Match(text[at++]);
    }
  }

  void Finish() {
    next_.Push(std::u16string_view(heldText_.data(), held_));
    held_ = 0;
    next_.Finish();
  }

 private:
  void Match(char16_t c) {
    const uint8_t state = marker_.Advance(held_, c);
    if (state == marker_.size()) {
      held_ = 0;
      return;
    }
    // The held characters and this one, of which the last `state` begin the marker.
    heldText_[held_] = c;
    const size_t passed = held_ + 1u - state;
    next_.Push(std::u16string_view(heldText_.data(), passed));
    for (size_t i = 0; i < state; ++i) heldText_[i] = heldText_[passed + i];
    held_ = state;
  }

  const MarkerMatcher& marker_;
  Next& next_;
  // How many characters are held, which is the matcher's state.
  uint8_t held_ = 0;
  std::array<char16_t, MarkerMatcher::kLongestMarker> heldText_{};
};

}  // namespace topic_text

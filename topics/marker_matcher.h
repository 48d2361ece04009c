// Recognising an HTML marker in a stream of characters, one character at a time,
// whatever the letter case of the stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wide_string.h"
#include "topics/character_scan.h"

namespace topic_text {

// A matcher for one short lower-case marker. The state is the length of the longest
// end of the characters seen so far that begins the marker; reaching size() means
// the marker has just been seen. Falling back on a mismatch follows the marker's own
// repetitions (in "-->", a third "-" still leaves "--" matched), so every occurrence
// is found in one forward pass with no character looked at twice.
class MarkerMatcher {
 public:
  static constexpr size_t kLongestMarker = 8;

  // `lowerMarker` must be lower case, non-empty and at most kLongestMarker long.
  constexpr explicit MarkerMatcher(std::u16string_view lowerMarker)
      : length_(static_cast<uint8_t>(lowerMarker.size())) {
    for (size_t i = 0; i < lowerMarker.size(); ++i) marker_[i] = lowerMarker[i];
    // fallback_[s]: the longest proper end of the first s characters that also
    // begins the marker.
    uint8_t border = 0;
    for (uint8_t s = 2; s <= length_; ++s) {
      while (border > 0 && marker_[border] != marker_[s - 1]) border = fallback_[border];
      if (marker_[border] == marker_[s - 1]) ++border;
      fallback_[s] = border;
    }
  }

  constexpr uint8_t size() const { return length_; }
  constexpr char16_t operator[](size_t i) const { return marker_[i]; }

  // True when `c` can begin the marker; a stream at state 0 stays there otherwise.
  constexpr bool Begins(char16_t c) const { return platform::ToLowerAscii(c) == marker_[0]; }
  // The first index at or after `from` from which a stream at state 0 can get
  // beyond state 1: a character that Begins the marker and is followed by its second
  // character, or that ends the text (the next piece may bring the second); the
  // size of the text when there is none. Passing over a character that Begins the
  // marker without its second is safe: after it, the state is what it would be
  // from 0.
  size_t FindBegin(std::u16string_view text, size_t from) const {
    return FindMarkerCandidate(text, std::u16string_view(marker_.data(), length_), from);
  }

  // The state after `c`, from a state below size().
  constexpr uint8_t Advance(uint8_t state, char16_t c) const {
    const char16_t lower = platform::ToLowerAscii(c);
    for (;;) {
      if (marker_[state] == lower) return static_cast<uint8_t>(state + 1);
      if (state == 0) return 0;
      state = fallback_[state];
    }
  }

 private:
  std::array<char16_t, kLongestMarker> marker_{};
  std::array<uint8_t, kLongestMarker + 1> fallback_{};
  uint8_t length_;
};

}  // namespace topic_text

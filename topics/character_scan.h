// Scanning page text for the characters that may begin a marker, several
// characters at a time. Inline: the stages of body text extraction call these once
// for every stretch between two markers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace topic_text {
namespace scan_detail {

// A 64-bit word holds four characters, one per 16-bit lane.
constexpr uint64_t kLanes = 0x0001000100010001u;
constexpr uint64_t kLaneTops = 0x8000800080008000u;
constexpr uint64_t kLaneRests = 0x7FFF7FFF7FFF7FFFu;

// For a letter, setting the bit that lower-cases A-Z maps exactly its two cases
// onto the lower-case letter; any other character is compared as it is.
constexpr char16_t FoldFor(char16_t lower) { return lower >= u'a' && lower <= u'z' ? 0x20 : 0; }

inline uint64_t WordAt(std::u16string_view text, size_t at) {
  uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// The top bit of every lane of `word` that equals `lower` once folded, and no other
// bit: exact per lane, as the sum within a lane cannot carry into the next.
inline uint64_t MatchingLanes(uint64_t word, char16_t lower) {
  const uint64_t differences = (word | (FoldFor(lower) * kLanes)) ^ (lower * kLanes);
  return ~(((differences & kLaneRests) + kLaneRests) | differences) & kLaneTops;
}

inline bool Matches(char16_t c, char16_t lower) { return (c | FoldFor(lower)) == lower; }

}  // namespace scan_detail

// Index of the first character at or after `from` that lower-cases (A-Z only) to
// `lower`; the size of the text when there is none.
inline size_t FindLowered(std::u16string_view text, char16_t lower, size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  size_t at = from;
  while (at + 4 <= size && MatchingLanes(WordAt(text, at), lower) == 0) at += 4;
  while (at < size && !Matches(text[at], lower)) ++at;
  return at < size ? at : size;
}

// Index of the first character at or after `from` that lower-cases to `first` and
// is followed by one that lower-cases to `second`, or that ends the text; the size
// of the text when there is none.
inline size_t FindLoweredPair(std::u16string_view text, char16_t first, char16_t second,
                              size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  size_t at = from;
  while (at + 5 <= size &&
         (MatchingLanes(WordAt(text, at), first) & MatchingLanes(WordAt(text, at + 1), second)) ==
             0) {
    at += 4;
  }
  for (; at < size; ++at) {
    if (Matches(text[at], first) && (at + 1 == size || Matches(text[at + 1], second))) return at;
  }
  return size;
}

}  // namespace topic_text

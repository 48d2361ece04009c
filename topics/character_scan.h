// Scanning page text for the characters that may begin a marker, eight characters
// at a time. Inline: the stages of body text extraction call these once for every
// stretch between two markers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace topic_text {
namespace scan_detail {

// Eight characters side by side. The compiler's vector extension maps this onto the
// machine's vector registers where there are some (SSE2, NEON), and onto plain
// words elsewhere.
typedef uint16_t Lanes __attribute__((vector_size(16)));
constexpr size_t kLaneCount = sizeof(Lanes) / sizeof(char16_t);

// For a letter, setting the bit that lower-cases A-Z maps exactly its two cases
// onto the lower-case letter; any other character is compared as it is.
constexpr char16_t FoldFor(char16_t lower) { return lower >= u'a' && lower <= u'z' ? 0x20 : 0; }

inline bool Matches(char16_t c, char16_t lower) { return (c | FoldFor(lower)) == lower; }

inline Lanes LanesAt(std::u16string_view text, size_t at) {
  Lanes lanes;
  std::memcpy(&lanes, text.data() + at, sizeof lanes);
  return lanes;
}

inline Lanes Spread(char16_t c) { return Lanes{} + static_cast<uint16_t>(c); }

// All ones in every lane that equals `lower` once folded, zero in the others.
inline Lanes MatchingLanes(Lanes lanes, char16_t lower) {
  return reinterpret_cast<Lanes>((lanes | Spread(FoldFor(lower))) == Spread(lower));
}

inline bool AnyLane(Lanes lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace scan_detail

// Index of the first character at or after `from` that lower-cases (A-Z only) to
// `lower`; the size of the text when there is none.
inline size_t FindLowered(std::u16string_view text, char16_t lower, size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  size_t at = from;
  while (at + kLaneCount <= size && !AnyLane(MatchingLanes(LanesAt(text, at), lower))) {
    at += kLaneCount;
  }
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
  while (at + kLaneCount + 1 <= size &&
         !AnyLane(MatchingLanes(LanesAt(text, at), first) &
                  MatchingLanes(LanesAt(text, at + 1), second))) {
    at += kLaneCount;
  }
  for (; at < size; ++at) {
    if (Matches(text[at], first) && (at + 1 == size || Matches(text[at + 1], second))) return at;
  }
  return size;
}

// Index of the first character at or after `from` that is `a` or `b`, compared
// exactly; the size of the text when there is none.
inline size_t FindEither(std::u16string_view text, char16_t a, char16_t b, size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  size_t at = from;
  while (at + kLaneCount <= size) {
    const Lanes lanes = LanesAt(text, at);
    if (AnyLane(reinterpret_cast<Lanes>(lanes == Spread(a)) |
                reinterpret_cast<Lanes>(lanes == Spread(b)))) {
      break;
    }
    at += kLaneCount;
  }
  while (at < size && text[at] != a && text[at] != b) ++at;
  return at < size ? at : size;
}

// The first index at or after `from` where the non-empty `lowerMarker` may begin:
// FindLowered for a marker of one character, FindLoweredPair on its first two
// otherwise.
inline size_t FindMarkerCandidate(std::u16string_view text, std::u16string_view lowerMarker,
                                  size_t from) {
  return lowerMarker.size() == 1 ? FindLowered(text, lowerMarker[0], from)
                                 : FindLoweredPair(text, lowerMarker[0], lowerMarker[1], from);
}

}  // namespace topic_text

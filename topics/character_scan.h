// Scanning page text for the characters that may begin a marker, eight or sixteen
// characters at a time. Inline: the stages of body text extraction call these once for every
// stretch between two markers, and in markup those stretches are a few characters
// long, so a scan must find its character inside the characters it compared rather
// than compare them again one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/wide_string.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

inline Lanes EqualLanes(Lanes lanes, char16_t c) {
  return reinterpret_cast<Lanes>(lanes == Spread(c));
}

// The index of the first lane that is all ones, from lanes that are all ones or all
// zeros; kLaneCount when there is none.
inline size_t FirstLane(Lanes lanes) {
#if defined(__SSE2__)
  // Two mask bits per lane.
  const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
  return bits == 0 ? kLaneCount : static_cast<size_t>(__builtin_ctz(bits)) / 2;
#else
  for (size_t lane = 0; lane < kLaneCount; ++lane) {
    if (lanes[lane] != 0) return lane;
  }
  return kLaneCount;
#endif
}

#if defined(__SSE2__)
// Sixteen characters as sixteen bytes, packed with saturation: a character up to
// U+00FF stays itself, one above becomes 0xFF (or 0x00 from U+8000 on, which the
// packing reads as negative). A character from U+0001 to U+007F therefore stands
// in the bytes exactly where it stands in the text, so a scan for such characters
// can compare twice as many at a time.
typedef uint8_t Bytes __attribute__((vector_size(16)));
constexpr size_t kByteCount = sizeof(Bytes);

constexpr bool Packs(char16_t c) { return c > 0 && c < 0x80; }

inline Bytes BytesAt(std::u16string_view text, size_t at) {
  return reinterpret_cast<Bytes>(_mm_packus_epi16(reinterpret_cast<__m128i>(LanesAt(text, at)),
                                                  reinterpret_cast<__m128i>(LanesAt(text, at + kLaneCount))));
}

inline Bytes SpreadByte(char16_t c) { return Bytes{} + static_cast<uint8_t>(c); }

inline Bytes MatchingBytes(Bytes bytes, char16_t lower) {
  return reinterpret_cast<Bytes>((bytes | SpreadByte(FoldFor(lower))) == SpreadByte(lower));
}

inline Bytes EqualBytes(Bytes bytes, char16_t c) { return reinterpret_cast<Bytes>(bytes == SpreadByte(c)); }

inline size_t FirstByte(Bytes bytes) {
  const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)));
  return bits == 0 ? kByteCount : static_cast<size_t>(__builtin_ctz(bits));
}
#endif

// Sixteen characters scanned as one block: a bit for each of them, the first
// character in the lowest bit.
constexpr size_t kBlockCount = 16;
using BlockBits = uint32_t;

// The bits of the sixteen characters from `at` that equal the ASCII characters `a`
// and `b`, found together so that the block is loaded once for both.
inline void EqualBlockBits(std::u16string_view text, size_t at, char16_t a, char16_t b, BlockBits& bitsA,
                           BlockBits& bitsB) {
#if defined(__SSE2__)
  const Bytes bytes = BytesAt(text, at);
  bitsA = static_cast<BlockBits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(EqualBytes(bytes, a))));
  bitsB = static_cast<BlockBits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(EqualBytes(bytes, b))));
#else
  bitsA = 0;
  bitsB = 0;
  for (size_t i = 0; i < kBlockCount; ++i) {
    bitsA |= static_cast<BlockBits>(text[at + i] == a) << i;
    bitsB |= static_cast<BlockBits>(text[at + i] == b) << i;
  }
#endif
}

// The bits above `bit`.
constexpr BlockBits BitsAbove(unsigned bit) { return ~((BlockBits{2} << bit) - 1); }

}  // namespace scan_detail

// Index of the first character at or after `from` that lower-cases (A-Z only) to
// `lower`; the size of the text when there is none.
inline size_t FindLowered(std::u16string_view text, char16_t lower, size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  size_t at = from;
#if defined(__SSE2__)
  if (Packs(lower)) {
    for (; at + kByteCount <= size; at += kByteCount) {
      const size_t byte = FirstByte(MatchingBytes(BytesAt(text, at), lower));
      if (byte != kByteCount) return at + byte;
    }
  }
#endif
  for (; at + kLaneCount <= size; at += kLaneCount) {
    const size_t lane = FirstLane(MatchingLanes(LanesAt(text, at), lower));
    if (lane != kLaneCount) return at + lane;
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
  for (; at + kLaneCount + 1 <= size; at += kLaneCount) {
    const size_t lane = FirstLane(MatchingLanes(LanesAt(text, at), first) &
                                  MatchingLanes(LanesAt(text, at + 1), second));
    if (lane != kLaneCount) return at + lane;
  }
  for (; at < size; ++at) {
    if (Matches(text[at], first) && (at + 1 == size || Matches(text[at + 1], second))) return at;
  }
  return size;
}

// Index of the first line feed at or after `from`, or of the first space there that
// is followed by another or ends the text; the size of the text when there is none.
// A single space between words needs no work where spaces are collapsed, so only
// these are stops.
inline size_t FindFeedOrSpaceRun(std::u16string_view text, size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  size_t at = from;
#if defined(__SSE2__)
  for (; at + kByteCount + 1 <= size; at += kByteCount) {
    const Bytes bytes = BytesAt(text, at);
    const size_t byte = FirstByte(EqualBytes(bytes, u'\n') |
                                  (EqualBytes(bytes, u' ') & EqualBytes(BytesAt(text, at + 1), u' ')));
    if (byte != kByteCount) return at + byte;
  }
#endif
  for (; at + kLaneCount + 1 <= size; at += kLaneCount) {
    const Lanes lanes = LanesAt(text, at);
    const size_t lane = FirstLane(EqualLanes(lanes, u'\n') |
                                  (EqualLanes(lanes, u' ') & EqualLanes(LanesAt(text, at + 1), u' ')));
    if (lane != kLaneCount) return at + lane;
  }
  for (; at < size; ++at) {
    if (text[at] == u'\n') return at;
    if (text[at] == u' ' && (at + 1 == size || text[at + 1] == u' ')) return at;
  }
  return size;
}

// The number of bits set in a block's bits, without the call that a build for the
// baseline instruction set makes of __builtin_popcount.
constexpr size_t CountBits(scan_detail::BlockBits bits) {
  bits = bits - ((bits >> 1) & 0x55555555u);
  bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
  return static_cast<size_t>((bits * 0x01010101u) >> 24);
}

// The number of characters of `text` that equal `c`, an ASCII character; counting
// stops once it reaches `enough`, so a larger count is returned as at least that.
inline size_t CountEqual(std::u16string_view text, char16_t c, size_t enough) {
  using namespace scan_detail;
  size_t count = 0;
  size_t at = 0;
#if defined(__SSE2__)
  const auto bitsAt = [&](size_t from) {
    return static_cast<BlockBits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(EqualBytes(BytesAt(text, from), c))));
  };
  for (; at + kByteCount <= text.size() && count < enough; at += kByteCount) count += CountBits(bitsAt(at));
  // The rest of a text of a block or more is the end of its last block, whose
  // bits for the characters already counted are dropped.
  if (at < text.size() && text.size() >= kByteCount && count < enough) {
    const size_t counted = kByteCount - (text.size() - at);
    return count + CountBits(bitsAt(text.size() - kByteCount) >> counted);
  }
  // A shorter text of eight characters or more is two overlapping groups of eight,
  // two bits a character.
  if (text.size() >= kLaneCount && text.size() < kByteCount) {
    const auto laneBitsAt = [&](size_t from) {
      return static_cast<BlockBits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(EqualLanes(LanesAt(text, from), c))));
    };
    const size_t overlap = 2 * kLaneCount - text.size();
    return (CountBits(laneBitsAt(0)) + CountBits(laneBitsAt(text.size() - kLaneCount) >> (2 * overlap))) / 2;
  }
#endif
  for (; at < text.size() && count < enough; ++at) count += text[at] == c ? 1 : 0;
  return count;
}

// White space as platform::IsWhiteSpace tells it, without a call for the printable
// ASCII characters, none of which is white space, that begin and end most lines.
inline bool IsWhiteSpaceAt(std::u16string_view text, size_t at) {
  const char16_t c = text[at];
  return (c <= u' ' || c >= 0x80) && platform::IsWhiteSpace(c);
}

// The first index at or after `from` where the non-empty `lowerMarker` may begin:
// FindLowered for a marker of one character, FindLoweredPair on its first two
// otherwise.
inline size_t FindMarkerCandidate(std::u16string_view text, std::u16string_view lowerMarker,
                                  size_t from) {
  return lowerMarker.size() == 1 ? FindLowered(text, lowerMarker[0], from)
                                 : FindLoweredPair(text, lowerMarker[0], lowerMarker[1], from);
}

// The first index at or after `from` where the whole of `lowerMarker` (at least two
// characters) may stand: its first two and its last character match there. Markup
// repeats a marker's opening ("</" of "</html" begins every closing tag), so a
// third character, from its other end, passes over most of those at once. The size
// of the text when there is none.
inline size_t FindWholeMarkerCandidate(std::u16string_view text, std::u16string_view lowerMarker,
                                       size_t from) {
  using namespace scan_detail;
  const size_t size = text.size();
  const size_t last = lowerMarker.size() - 1;
  if (size < lowerMarker.size()) return size;
  size_t at = from;
#if defined(__SSE2__)
  if (Packs(lowerMarker[0]) && Packs(lowerMarker[1]) && Packs(lowerMarker[last])) {
    for (; at + kByteCount + last <= size; at += kByteCount) {
      const size_t byte = FirstByte(MatchingBytes(BytesAt(text, at), lowerMarker[0]) &
                                    MatchingBytes(BytesAt(text, at + 1), lowerMarker[1]) &
                                    MatchingBytes(BytesAt(text, at + last), lowerMarker[last]));
      if (byte != kByteCount) return at + byte;
    }
  }
#endif
  for (; at + kLaneCount + last <= size; at += kLaneCount) {
    const size_t lane = FirstLane(MatchingLanes(LanesAt(text, at), lowerMarker[0]) &
                                  MatchingLanes(LanesAt(text, at + 1), lowerMarker[1]) &
                                  MatchingLanes(LanesAt(text, at + last), lowerMarker[last]));
    if (lane != kLaneCount) return at + lane;
  }
  for (; at + last < size; ++at) {
    if (Matches(text[at], lowerMarker[0]) && Matches(text[at + 1], lowerMarker[1]) &&
        Matches(text[at + last], lowerMarker[last])) {
      return at;
    }
  }
  return size;
}

}  // namespace topic_text

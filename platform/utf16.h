// The surrogate pairs of UTF-16: a character above U+FFFF is stored as a high
// surrogate (U+D800 to U+DBFF) followed by a low one (U+DC00 to U+DFFF). Text read
// from files may hold either half alone; code that walks text by characters keeps
// a pair together and decides for itself what a lone half is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr uint32_t kFirstSupplementaryCodePoint = 0x10000;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Each takes a code unit or a code point.
constexpr bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// True when `text[at]` is a high surrogate and a low one follows it.
constexpr bool StartsSurrogatePair(std::u16string_view text, size_t at) {
  return at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]);
}

// The character a high surrogate and the low one after it stand for.
constexpr uint32_t CombineSurrogates(char16_t high, char16_t low) {
  return kFirstSupplementaryCodePoint + ((uint32_t{high} - 0xD800) << 10) + (uint32_t{low} - 0xDC00);
}

// Appends `codePoint` (at most U+10FFFF, and no surrogate) as one code unit, or as a
// surrogate pair when it lies above U+FFFF.
inline void AppendCodePoint(std::u16string& out, uint32_t codePoint) {
  if (codePoint < kFirstSupplementaryCodePoint) {
    out.push_back(static_cast<char16_t>(codePoint));
    return;
  }
  codePoint -= kFirstSupplementaryCodePoint;
  out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

}  // namespace platform

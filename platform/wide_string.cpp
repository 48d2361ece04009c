/*
 * Trims, folds, compares and replaces UTF-16 text, and converts between UTF-8 and UTF-16. Both
 * UTF-8 readers, the converting one and the validating one, take the same path: skip a run of
 * ASCII quickly, then decode one longer sequence, so they agree on what is malformed. The
 * functions share no state. Those that take a non-const reference change the caller's string, the
 * others return a new one.
 */
#include "platform/wide_string.h"

#include <algorithm>
#include <cstring>
#include <cstdint>

#include "platform/utf16.h"

namespace platform {

bool IsWhiteSpace(char16_t c) {
  if (c == u' ' || (c >= 0x09 && c <= 0x0D)) return true;
  switch (c) {
    case 0x0085: case 0x00A0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // The range stops before the zero-width space U+200B, which is therefore not trimmed.
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::u16string ToLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToLowerAscii(c);
  return out;
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

// The order is that of the lower-cased code units, so "Z" (as 0x7A) sorts after "_" (0x5F). When
// one text begins with the other, the shorter comes first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = ToLowerAscii(a[i]);
    const char16_t cb = ToLowerAscii(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::u16string TrimLeft(std::u16string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsWhiteSpace(text[begin])) ++begin;
  return std::u16string(text.substr(begin));
}

std::u16string TrimRight(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
  return std::u16string(text.substr(0, end));
}

std::u16string Trim(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsWhiteSpace(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

// Builds the result aside and swaps it in at the end, so inserted text is never searched again:
// replacing "aa" by "b" in "aaa" gives "ba".
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // An empty pattern would be found at every position without moving `pos`, and the loop would
  // never end.
  if (from.empty()) return;
  std::u16string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == std::u16string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  // A hit moves `pos` forward by at least one, so 0 here means there was none and `text` can stay
  // as it is.
  if (pos == 0) return;
  out.append(text, pos, std::u16string::npos);
  text.swap(out);
}

void ReplaceAll(std::u16string& text, char16_t from, char16_t to) {
  std::replace(text.begin(), text.end(), from, to);
}

void CollapseSpaces(std::u16string& text) {
  // One pass that keeps the first space of every run gives the same result as
  // repeating "two spaces become one" until nothing changes.
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u' ' && !out.empty() && out.back() == u' ') continue;
    out.push_back(c);
  }
  text.swap(out);
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; returns the code point, or -1 when the
// sequence is malformed (then `length` is the number of bytes to skip).
int32_t DecodeUtf8At(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  // Stays 1 on every malformed exit, so decoding resumes at the very next byte and no valid
  // character behind a broken one is swallowed: E2 82 41 gives two U+FFFD and then "A".
  length = 1;
  if (lead < 0x80) return lead;
  size_t need = 0;
  int32_t cp = 0;
  int32_t min = 0;
  // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so none
  // of them counts as a lead byte. `min` is the smallest code point that needs this length.
  if (lead >= 0xC2 && lead <= 0xDF) { need = 1; cp = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { need = 2; cp = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { need = 3; cp = lead & 0x07; min = 0x10000; }
  else return -1;
  // Cannot wrap, because callers pass an `i` inside the text.
  if (text.size() - i - 1 < need) return -1;
  for (size_t k = 1; k <= need; ++k) {
    const uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return -1;
    // For E2 82 AC: 2, then 0x82, then 0x20AC, the euro sign.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), values past the last code point,
  // and surrogates, which UTF-8 may not encode.
  if (cp < min || cp > static_cast<int32_t>(kLastCodePoint) || IsSurrogate(cp)) return -1;
  length = need + 1;
  return cp;
}

// The top bit of each of eight bytes; a word with none of them set is all ASCII, whatever the byte
// order of the machine.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The number of ASCII bytes from `from` on, tested eight at a time: whole topic
// pages are decoded here, and even a page in another script is mostly markup.
size_t AsciiRunAt(std::string_view bytes, size_t from) {
  size_t at = from;
  for (; bytes.size() - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
    uint64_t word = 0;
    // Copied rather than read through a cast pointer, since the position may be unaligned for a
    // 64-bit load.
    std::memcpy(&word, bytes.data() + at, sizeof word);
    // The non-ASCII byte is somewhere in this word; the byte loop below finds where.
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<uint8_t>(bytes[at]) < 0x80) ++at;
  return at - from;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: each byte yields at most one code unit, as four bytes make a pair and a
  // malformed byte one U+FFFD.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t ascii = AsciiRunAt(text, i);
    out.append(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(i + ascii));
    i += ascii;
    // DecodeUtf8At reads the byte at `i` unconditionally, so the end has to be caught first.
    if (i >= text.size()) break;
    size_t length = 1;
    const int32_t cp = DecodeUtf8At(text, i, length);
    if (cp < 0) out.push_back(kReplacement);
    else AppendCodePoint(out, cp);
    i += length;
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    i += AsciiRunAt(bytes, i);
    if (i >= bytes.size()) break;
    size_t length = 1;
    if (DecodeUtf8At(bytes, i, length) < 0) return false;
    i += length;
  }
  return true;
}

bool HasNonAscii(std::string_view bytes) {
  return AsciiRunAt(bytes, 0) < bytes.size();
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Only a starting size; a code unit can take up to three bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // A pair is joined before encoding, as each half encoded alone would be invalid UTF-8: D83D
    // DE00 becomes U+1F600 and then F0 9F 98 80.
    if (StartsSurrogatePair(text, i)) {
      cp = CombineSurrogates(text[i], text[i + 1]);
      ++i;
    } else if (IsSurrogate(cp)) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform

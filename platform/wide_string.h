// Wide-string helpers used throughout the library.
//
// Wide strings are UTF-16 (std::u16string). Lower-casing and case-insensitive
// comparison touch only the letters A to Z, so that queries, index words, titles
// and word lists all fold the same way whatever the process locale is.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char16_t ToLowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

constexpr char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// White space as trimming understands it: ASCII tab to carriage return, space,
// and the Unicode space separators.
bool IsWhiteSpace(char16_t c);

std::u16string ToLower(std::u16string_view text);
std::string ToLower(std::string_view text);

// Case-insensitive (A-Z only) three-way comparison by code unit: <0, 0 or >0.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// Inline: the sitemap parser compares every tag and attribute name with it.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

std::u16string Trim(std::u16string_view text);
std::u16string TrimLeft(std::u16string_view text);
std::u16string TrimRight(std::u16string_view text);

// Replaces every non-overlapping occurrence of `from`, scanning left to right.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to);
void ReplaceAll(std::u16string& text, char16_t from, char16_t to);

// Replaces runs of two spaces by one until no two adjacent spaces remain.
void CollapseSpaces(std::u16string& text);

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; it never empties the result.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// True when the bytes are well-formed UTF-8 (ASCII counts as well-formed).
bool IsValidUtf8(std::string_view bytes);
bool HasNonAscii(std::string_view bytes);

// Plain ASCII (or UTF-8) literal to a wide string, for readable call sites.
inline std::u16string Widen(std::string_view utf8) { return Utf8ToUtf16(utf8); }

}  // namespace platform

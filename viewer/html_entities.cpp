/*
 * Replaces character references in one pass from left to right. Each '&' with a ';' close enough
 * is tried as a numeric or named reference; when decoding fails, the '&' is copied as ordinary
 * text and the scan moves on by one character.
 */
#include "viewer/html_entities.h"

#include <cstdint>
#include <optional>

namespace cli::serve {
namespace {

// "&#x10FFFF;" is the longest reference decoded.
constexpr std::size_t kMaxReferenceLength = 10;

struct NamedEntity {
  std::u16string_view name;
  char16_t character;
};

constexpr NamedEntity kNamedEntities[] = {
    {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u'\u00A0'},
};

std::optional<uint32_t> ParseNumber(std::u16string_view digits, uint32_t base) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char16_t c : digits) {
    uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') digit = static_cast<uint32_t>(c - u'0');
    else if (base == 16 && c >= u'a' && c <= u'f') digit = static_cast<uint32_t>(c - u'a' + 10);
    else if (base == 16 && c >= u'A' && c <= u'F') digit = static_cast<uint32_t>(c - u'A' + 10);
    else return std::nullopt;
    // Cannot overflow: the check below keeps `value` at 0x10FFFF or less, so the largest product
    // plus digit is 0x10FFFFF, well within 32 bits.
    value = value * base + digit;
    if (value > 0x10FFFF) return std::nullopt;
  }
  return value;
}

void AppendCodePoint(std::u16string& out, uint32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
    return;
  }
  // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper bits 0x3D give
  // 0xD83D and lower ten bits 0x200 give 0xDE00.
  codePoint -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// The text a reference body (between '&' and ';') stands for.
std::optional<std::u16string> Decode(std::u16string_view body) {
  if (body.size() > 1 && body.front() == u'#') {
    const bool hex = body[1] == u'x' || body[1] == u'X';
    // "#x" with nothing after it leaves no digits, which ParseNumber refuses, so "&#x;" stays as
    // written.
    const std::optional<uint32_t> value = ParseNumber(body.substr(hex ? 2 : 1), hex ? 16 : 10);
    if (!value || *value == 0 || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
    std::u16string text;
    AppendCodePoint(text, *value);
    return text;
  }
  for (const NamedEntity& entity : kNamedEntities) {
    if (body == entity.name) return std::u16string(1, entity.character);
  }
  return std::nullopt;
}

}  // namespace

std::u16string DecodeHtmlEntities(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t semicolon = text[at] == u'&' ? text.find(u';', at + 1) : std::u16string_view::npos;
    if (semicolon != std::u16string_view::npos && semicolon - at - 1 <= kMaxReferenceLength) {
      if (const auto decoded = Decode(text.substr(at + 1, semicolon - at - 1))) {
        out += *decoded;
        // Continues behind the reference, so decoded text is never decoded again: "&amp;lt;"
        // becomes "&lt;", not "<".
        at = semicolon + 1;
        continue;
      }
    }
    // Only one character is passed over, because a real reference may start inside the failed one:
    // "&&amp;" gives "&&".
    out.push_back(text[at++]);
  }
  return out;
}

}  // namespace cli::serve

// Byte images of text files in the encodings the synonym list may come in.
#pragma once

#include <string>

#include "platform/wide_string.h"

namespace query_testing {

inline std::string WithCrLf(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::string Utf8WithBom(const std::string& utf8) { return "\xEF\xBB\xBF" + utf8; }

inline std::string Utf16Le(const std::u16string& text, bool withBom) {
  std::string bytes;
  if (withBom) bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

inline std::string Utf16Le(const std::string& utf8, bool withBom) {
  return Utf16Le(platform::Utf8ToUtf16(utf8), withBom);
}

}  // namespace query_testing

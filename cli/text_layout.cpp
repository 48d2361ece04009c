#include "cli/text_layout.h"

#include "platform/wide_string.h"

namespace cli {

size_t DisplayColumns(std::string_view text) {
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

std::string PadRight(std::string_view text, size_t width) {
  const size_t columns = DisplayColumns(text);
  std::string padded(text);
  if (columns < width) padded.append(width - columns, ' ');
  return padded;
}

std::string OneLine(const std::u16string& text) {
  std::u16string line = text;
  for (char16_t& c : line) {
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  }
  platform::CollapseSpaces(line);
  return platform::Utf16ToUtf8(platform::Trim(line));
}

std::string TsvField(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

}  // namespace cli

/*
 * Reduces UTF-16 text to single-line UTF-8 and pads UTF-8 text to a column width. PrintableText is
 * the shared last step of OneLine and TsvField.
 */
#include "cli/text_layout.h"

#include "cli/display_width.h"
#include "platform/control_characters.h"
#include "platform/html_entities.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

// Runs before ReplaceControlCharacters, which would otherwise turn breaks and tabs into U+FFFD.
std::u16string WithSpacesForBreaks(std::u16string_view text) {
  std::u16string line(text);
  for (char16_t& c : line) {
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  }
  return line;
}

}  // namespace

size_t DisplayColumns(std::string_view text) { return ColumnsOfText(text); }

std::string PadRight(std::string_view text, size_t width) {
  const size_t columns = DisplayColumns(text);
  std::string padded(text);
  // Counted in columns, not bytes: one wide character padded to 5 gets 3 spaces.
  if (columns < width) padded.append(width - columns, ' ');
  return padded;
}

std::string PrintableText(std::u16string_view text) {
  return platform::Utf16ToUtf8(platform::ReplaceControlCharacters(WithSpacesForBreaks(text)));
}

std::string OneLine(const std::u16string& text) {
  // Breaks become spaces before collapsing, so "a\r\n b" ends as "a b".
  std::u16string line = WithSpacesForBreaks(text);
  platform::CollapseSpaces(line);
  return PrintableText(platform::Trim(line));
}

std::string TsvField(std::u16string_view text) { return PrintableText(text); }

std::u16string ReadableSummary(std::u16string_view summary) { return platform::DecodeHtmlEntities(summary); }

}  // namespace cli

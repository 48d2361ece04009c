// Fitting texts from help files into terminal columns and into tab-separated
// fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// Terminal columns of a UTF-8 text, counting one per code point.
size_t DisplayColumns(std::string_view text);

// `text` followed by spaces up to `width` columns; unchanged when it is wider.
std::string PadRight(std::string_view text, size_t width);

// Summaries may hold line feeds (a summary cut by character count runs across the
// page's lines); a terminal listing shows each on one line, runs of spaces
// collapsed and the ends trimmed.
std::string OneLine(const std::u16string& text);

// A field of a tab-separated line: tabs and line breaks become spaces, so that
// neither can split a record.
std::string TsvField(std::string_view text);

}  // namespace cli

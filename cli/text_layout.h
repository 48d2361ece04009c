// Fitting texts from help files into terminal columns and into tab-separated
// fields. Every text a help file supplies (titles, URLs, paths, summaries) passes
// through PrintableText, OneLine or TsvField on its way to plain or tab-separated
// output, so that none of its control characters reaches the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// Terminal columns of a UTF-8 text: East Asian wide characters take two, combining
// marks none (ColumnsOfText).
size_t DisplayColumns(std::string_view text);

// `text` followed by spaces up to `width` columns; unchanged when it is wider.
std::string PadRight(std::string_view text, size_t width);

// UTF-8 of a help file's text for one line of output: line breaks and tabs become
// spaces, every other control character (C0, DEL, C1) U+FFFD.
std::string PrintableText(std::u16string_view text);

// Summaries may hold line feeds (a summary cut by character count runs across the
// page's lines); a terminal listing shows each on one line, runs of spaces
// collapsed and the ends trimmed, as PrintableText.
std::string OneLine(const std::u16string& text);

// A field of a tab-separated line: PrintableText, so that neither a tab nor a line
// break can split a record.
std::string TsvField(std::u16string_view text);

// A summary as a person reads it: summaries are cut from page source, so "&lt;"
// and "&#233;" stand for "<" and "é". Machine-readable output keeps them as cut.
std::u16string ReadableSummary(std::u16string_view summary);

}  // namespace cli

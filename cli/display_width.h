// How many terminal columns a character takes: a listing that pads Japanese or
// Chinese titles by code points would leave their columns ragged.
#pragma once

#include <cstddef>
#include <string_view>

namespace cli {

// 2 for East Asian wide and fullwidth characters (CJK ideographs, kana, Hangul
// syllables, fullwidth forms, most emoji), 0 for combining marks and zero-width
// format characters, 1 for everything else. Control characters never reach a
// listing (see PrintableText), so they are not given a width of their own.
size_t ColumnsOfCodePoint(char32_t codePoint);

// Terminal columns of a UTF-8 text; malformed bytes count as the U+FFFD a
// terminal shows for them.
size_t ColumnsOfText(std::string_view utf8);

}  // namespace cli

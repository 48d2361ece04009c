#include "cli/display_width.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/utf16.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// East_Asian_Width W and F, block by block where a block is wide throughout; the
// scattered wide symbols among the miscellaneous symbols are listed one by one.
constexpr CodePointRange kWideRanges[] = {
    {0x1100, 0x115F},   // Hangul Jamo leading consonants
    {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},
    {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},
    {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},
    {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   // CJK radicals, Kangxi radicals, CJK symbols and punctuation
    {0x3041, 0x3247},   // kana, Bopomofo, Hangul compatibility Jamo, Kanbun, enclosed CJK
    {0x3250, 0x4DBF},   // enclosed CJK, CJK compatibility, CJK extension A
    {0x4E00, 0x9FFF},   // CJK unified ideographs
    {0xA000, 0xA4CF},   // Yi
    {0xA960, 0xA97F},   // Hangul Jamo extended A
    {0xAC00, 0xD7A3},   // Hangul syllables
    {0xF900, 0xFAFF},   // CJK compatibility ideographs
    {0xFE10, 0xFE19},   // vertical forms
    {0xFE30, 0xFE6F},   // CJK compatibility forms, small form variants
    {0xFF00, 0xFF60},   // fullwidth forms
    {0xFFE0, 0xFFE6},   // fullwidth signs
    {0x16FE0, 0x18CFF}, // Tangut and Khitan
    {0x1B000, 0x1B2FF}, // kana supplement and extensions, Nushu
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F265},  // enclosed ideographic supplement
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F680, 0x1F6FF},  // transport and map symbols
    {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F9FF},  // supplemental symbols and pictographs
    {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD},  // CJK extensions B to F, compatibility supplement
    {0x30000, 0x3FFFD},  // CJK extension G on
};

// Combining marks of the scripts help files are written in, the Hangul vowels and
// finals that join a leading consonant, and the zero-width format characters.
constexpr CodePointRange kZeroWidthRanges[] = {
    {0x0300, 0x036F},   // combining diacritical marks
    {0x0483, 0x0489},   // Cyrillic
    {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},  // Hebrew
    {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   // Arabic
    {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},  // Thai
    {0x1160, 0x11FF},   // Hangul Jamo vowels and finals
    {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   // combining diacritical marks, extended and supplement
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},  // zero-width and directional formatting
    {0x20D0, 0x20F0},   // combining marks for symbols
    {0x302A, 0x302D},   {0x3099, 0x309A},   // CJK tone marks, kana voicing marks
    {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},  // variation selectors, half marks, BOM
    {0xE0100, 0xE01EF}, // variation selectors supplement
};

template <size_t N>
bool InRanges(const CodePointRange (&ranges)[N], char32_t codePoint) {
  const auto* const after = std::upper_bound(std::begin(ranges), std::end(ranges), codePoint,
                                             [](char32_t c, const CodePointRange& range) { return c < range.first; });
  return after != std::begin(ranges) && codePoint <= std::prev(after)->last;
}

}  // namespace

size_t ColumnsOfCodePoint(char32_t codePoint) {
  if (codePoint < 0x0300) return 1;  // ASCII and Latin-1 without a table walk
  if (InRanges(kZeroWidthRanges, codePoint)) return 0;
  if (InRanges(kWideRanges, codePoint)) return 2;
  return 1;
}

size_t ColumnsOfText(std::string_view utf8) {
  const std::u16string text = platform::Utf8ToUtf16(utf8);
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t codePoint = text[i];
    if (platform::StartsSurrogatePair(text, i)) {
      codePoint = platform::CombineSurrogates(text[i], text[i + 1]);
      ++i;
    }
    columns += ColumnsOfCodePoint(codePoint);
  }
  return columns;
}

}  // namespace cli

// Control characters in text taken from help files. A title holding
// "ESC ] 0 ; ... BEL" or "ESC [ 2 J" printed as it stands sets the terminal's
// title or clears its screen: hosts that print such text for people show every
// control character as U+FFFD instead.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// C0 (U+0000 to U+001F), DEL (U+007F) and C1 (U+0080 to U+009F).
constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// `text` with every control character replaced by U+FFFD. Line breaks and tabs
// are control characters too: a caller that keeps their meaning replaces them
// first.
std::u16string ReplaceControlCharacters(std::u16string_view text);

}  // namespace platform

// Character references in names taken from sitemaps ("&amp;", "&#233;"), which
// help compilers write for characters that HTML reserves. Decoded before the text
// is handed to the page, where it is shown as text and never parsed as markup.
#pragma once

#include <string>
#include <string_view>

namespace cli::serve {

// Decodes the five XML entities, "&nbsp;" and numeric references; anything else,
// including references to NUL, surrogates or values past U+10FFFF, stays as written.
std::u16string DecodeHtmlEntities(std::u16string_view text);

}  // namespace cli::serve

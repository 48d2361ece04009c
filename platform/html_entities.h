// Character references ("&amp;", "&lt;", "&#233;", "&#xE9;") in text taken from
// help files: names in sitemaps, which help compilers write with references for
// the characters HTML reserves, and summaries, which are cut from page source as
// it stands. Hosts that show such text to people decode it first.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Decodes the named references of HTML 4 (and "&apos;") and numeric references;
// anything else, including references to NUL, surrogates or values past
// U+10FFFF and references without their ';', stays as written.
std::u16string DecodeHtmlEntities(std::u16string_view text);

}  // namespace platform

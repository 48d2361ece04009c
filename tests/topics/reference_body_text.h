// Step-by-step body text extractions kept only as yardsticks for the library's
// streaming one, so that a test can compare them on any page.
#pragma once

#include <string>

namespace reference {

// The library's extraction as it was before it became one streaming pass: each
// step runs over the whole text before the next begins. Same contract as
// CHMIntruder::ExtractBodyText.
bool ExtractBodyText(std::u16string& text);

// The steps read literally: every removal searches the whole text again from its
// start. Quadratic, so only for small pages; it checks the yardstick above.
bool ExtractBodyTextLiterally(std::u16string& text);

}  // namespace reference

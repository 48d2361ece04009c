#include "platform/control_characters.h"

namespace platform {

std::u16string ReplaceControlCharacters(std::u16string_view text) {
  std::u16string shown(text);
  // Every control character lies in the Basic Multilingual Plane, so no code
  // unit of a surrogate pair is ever one.
  for (char16_t& unit : shown) {
    if (IsControlCharacter(unit)) unit = u'\uFFFD';
  }
  return shown;
}

}  // namespace platform

// Per-language character folding of a keyword before it is looked up in a
// help file's full-text index: accented Latin letters and a few other
// characters become plain letters, so that «café» finds «cafe».
//
// Folding is keyed on the exact language identifier. Chinese, Japanese and
// Korean words are never folded. For Greek and Russian, letters are first
// mapped to their byte in the matching Windows code page, and that byte is then
// read as a Latin-1 character by the same table every other language uses; a
// few letters of those two languages are kept as they are or cut the word off.
// The table is deliberately not a transliteration, and its unusual rows are
// kept as they are: a keyword must fold the same way whichever release of the
// component looks it up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CCharFolder {
 public:
  // What FoldCharacter decides for one character.
  struct FOLD_RESULT {
    enum class Action { kKeep, kReplace, kEndWord };
    Action action = Action::kKeep;
    // The text that takes the character's place; only meaningful for kReplace.
    // Points into a constant table, so it stays valid for the whole program.
    std::u16string_view replacement;
  };

  explicit CCharFolder(uint32_t languageId) noexcept;

  // The folded word. White space is not trimmed here: a character that folds
  // to a space leaves one, and the caller trims the result.
  std::u16string Fold(std::u16string_view word) const;

  // The decision for one UTF-16 code unit under this folder's language. Does
  // not look at the languages that fold nothing; Fold checks those first.
  FOLD_RESULT FoldCharacter(char16_t c) const noexcept;

  // True for the Chinese (PRC and Taiwan), Japanese and Korean identifiers,
  // whose words are left exactly as they are.
  static bool IsUnfoldedLanguage(uint32_t languageId) noexcept;

  // For a character of U+0300 to U+04FF: the value, 0x00 to 0xFF, that the
  // folding table is consulted with. Characters outside that block come back
  // unchanged.
  static char16_t GreekCyrillicLookupValue(char16_t c) noexcept;

  // The replacement the folding table gives `c`, rows tried in order; nothing
  // when no row holds it.
  static std::optional<std::u16string_view> TableReplacement(char16_t c) noexcept;

  uint32_t lcid;
};

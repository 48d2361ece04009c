#include "query/char_folder.h"

#include <array>

#include "language_ids.h"

namespace {

constexpr char16_t kGreekCyrillicFirst = 0x0300;
constexpr char16_t kGreekCyrillicLast = 0x04FF;

// One run of consecutive characters sharing a replacement.
struct FoldRange {
  char16_t first;
  char16_t last;
  std::u16string_view replacement;
};

// The folding table, one entry per run, runs of a row kept together and rows in
// their order of precedence. The rows are fixed, not a transliteration, and
// must not be "corrected": Œ gives «ce», Ć «ae», Ş the thorn, Ě «i», Ř «o», the
// multiplication and division signs «o», Ē to Ę «c», and dotless ı «y». The
// C1 codes U+008A, U+008E, U+009A, U+009E and U+009F are here because they are
// the Windows-1252 bytes of Š, Ž, š, ž and Ÿ read as Latin-1.
constexpr auto kFoldTable = std::to_array<FoldRange>({
    {0x00C0, 0x00C5, u"a"}, {0x00E0, 0x00E5, u"a"},
    {0x00C8, 0x00CB, u"e"}, {0x00E8, 0x00EB, u"e"},
    {0x00CC, 0x00CF, u"i"}, {0x00EC, 0x00EF, u"i"}, {0x011A, 0x011B, u"i"},
    {0x00D2, 0x00D8, u"o"}, {0x00F0, 0x00F0, u"o"}, {0x00F2, 0x00F8, u"o"},
    {0x0150, 0x0151, u"o"}, {0x0158, 0x0159, u"o"},
    {0x00D9, 0x00DC, u"u"}, {0x00F9, 0x00FC, u"u"}, {0x016E, 0x016E, u"u"},
    {0x0171, 0x0171, u"u"},
    {0x009F, 0x009F, u"y"}, {0x00DD, 0x00DD, u"y"}, {0x00FD, 0x00FD, u"y"},
    {0x00FF, 0x00FF, u"y"}, {0x0178, 0x0178, u"y"}, {0x0131, 0x0131, u"y"},
    {0x00C6, 0x00C6, u"ae"}, {0x00E6, 0x00E6, u"ae"}, {0x0106, 0x0107, u"ae"},
    {0x00D1, 0x00D1, u"n"}, {0x00F1, 0x00F1, u"n"}, {0x0143, 0x0144, u"n"},
    {0x00D0, 0x00D0, u"d"},
    {0x00DF, 0x00DF, u"ss"},
    {0x00FE, 0x00FE, u"\u00FE"}, {0x015E, 0x015F, u"\u00FE"},
    {0x00DE, 0x00DE, u"\u00DE"},
    {0x0152, 0x0153, u"ce"},
    {0x008A, 0x008A, u"s"}, {0x009A, 0x009A, u"s"}, {0x0160, 0x0161, u"s"},
    {0x017B, 0x017C, u"z"},
    {0x008E, 0x008E, u" "}, {0x009E, 0x009E, u" "},
    {0x00C7, 0x00C7, u"c"}, {0x00E7, 0x00E7, u"c"}, {0x0112, 0x0118, u"c"},
});

bool IsGreekOrRussian(uint32_t languageId) {
  return languageId == lang::kGreek || languageId == lang::kRussian;
}

bool InGreekCyrillicBlock(char16_t c) { return c >= kGreekCyrillicFirst && c <= kGreekCyrillicLast; }

using Action = CCharFolder::FOLD_RESULT::Action;

// The letters of Greek and Russian words that the table must not see: some stay
// as they are, and one letter of each language cuts the word off there.
std::optional<Action> LanguageRule(uint32_t languageId, char16_t c) {
  if (languageId == lang::kGreek) {
    if (c == 0x03AE || c == 0x03CE) return Action::kKeep;     // ή, ώ
    if (c == 0x03C7 || c == 0x03A7) return Action::kEndWord;  // χ, Χ
  } else if (languageId == lang::kRussian) {
    if (c == 0x044E) return Action::kKeep;     // ю
    if (c == 0x0447) return Action::kEndWord;  // ч
  }
  return std::nullopt;
}

}  // namespace

CCharFolder::CCharFolder(uint32_t languageId) noexcept : lcid(languageId) {}

bool CCharFolder::IsUnfoldedLanguage(uint32_t languageId) noexcept {
  return languageId == lang::kChinesePrc || languageId == lang::kChineseTaiwan ||
         languageId == lang::kJapanese || languageId == lang::kKorean;
}

std::u16string CCharFolder::Fold(std::u16string_view word) const {
  if (IsUnfoldedLanguage(lcid)) return std::u16string(word);
  std::u16string folded;
  folded.reserve(word.size());
  for (const char16_t c : word) {
    const FOLD_RESULT result = FoldCharacter(c);
    if (result.action == FOLD_RESULT::Action::kEndWord) break;
    if (result.action == FOLD_RESULT::Action::kReplace) {
      folded += result.replacement;
    } else {
      folded += c;
    }
  }
  return folded;
}

CCharFolder::FOLD_RESULT CCharFolder::FoldCharacter(char16_t c) const noexcept {
  if (const std::optional<Action> rule = LanguageRule(lcid, c)) return FOLD_RESULT{*rule, {}};
  const char16_t lookup = (IsGreekOrRussian(lcid) && InGreekCyrillicBlock(c)) ? GreekCyrillicLookupValue(c) : c;
  // Without a row the word keeps the original character, never the lookup value.
  if (const std::optional<std::u16string_view> text = TableReplacement(lookup)) {
    return FOLD_RESULT{Action::kReplace, *text};
  }
  return FOLD_RESULT{Action::kKeep, {}};
}

// Rebuilds a code-page byte from the character's low byte: the low nibble is
// kept, and the high nibble together with the block (Greek or Cyrillic) is
// turned into the high nibble of the byte. For the ordinary letters this is
// their Windows-1251 or Windows-1253 byte; it is not a code-page conversion for
// every character (Р to Я land on the values of а to п), and must not be
// replaced by one, or the same keyword would fold differently than before.
char16_t CCharFolder::GreekCyrillicLookupValue(char16_t c) noexcept {
  if (!InGreekCyrillicBlock(c)) return c;
  const unsigned lowByte = c & 0xFFu;
  const unsigned low = lowByte & 0x0Fu;
  unsigned high = lowByte >> 4;
  unsigned acc = ((c >> 8) == 4) ? 1u : 0u;

  // The nibble's trailing zero bits become one bits of the accumulator; the
  // test comes before the shift, so a nibble of 0 still adds one bit.
  while ((high & 1u) == 0) {
    acc = acc * 2 + 1;
    high >>= 1;
    if (high == 0) break;
  }
  if (acc == 0) acc = 1;
  for (int bit = 0; bit < 3; ++bit) {
    acc = acc * 2 + (high & 1u);
    high >>= 1;
  }
  while ((acc & ~0x0Fu) != 0) acc >>= 1;
  return static_cast<char16_t>(acc * 16 + low);
}

std::optional<std::u16string_view> CCharFolder::TableReplacement(char16_t c) noexcept {
  for (const FoldRange& range : kFoldTable) {
    if (c >= range.first && c <= range.last) return range.replacement;
  }
  return std::nullopt;
}

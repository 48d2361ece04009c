// Fuzz target: the query parser and the character folding of its keywords.
//
// Input: a language byte, a flags byte (SEARCH_* bits, and whether the query bytes
// are UTF-16LE code units or UTF-8), then the query. Parsed without a synonym
// handler for one of the languages whose rules differ, then every keyword is folded
// as the search does before its index lookup.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/input_parts.h"
#include "platform/system_locale.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "query/keyword_info_arr.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
// The languages with rules of their own (CJK spacing and no folding, Greek and
// Russian punctuation and folding), a plain one, and 0 for the system default.
constexpr uint32_t kLanguages[] = {1033, 1028, 1041, 1042, 2052, 1032, 1049, 0, 1031, 1036};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint32_t lcid = kLanguages[fuzzing::TakeByte(input) % std::size(kLanguages)];
  const uint8_t switches = fuzzing::TakeByte(input);
  const std::u16string query = fuzzing::BytesAsText(input, (switches & 0x80u) != 0);

  CSQKeywordInfoArr keywords(nullptr, lcid, switches & 0x1Fu);
  keywords.Parse(query);
  // The search folds with the language the parser used, the system default for 0.
  const CCharFolder folder(lcid != 0 ? lcid : platform::SystemDefaultLcid());
  int32_t group = 0;
  int32_t phrase = 0;
  for (int32_t i = 0; i < keywords.GetCount(); ++i) {
    platform::Trim(folder.Fold(keywords.GetWord(i)));
    keywords.GetKeywordInfo(i, group, phrase);
  }
  return 0;
}

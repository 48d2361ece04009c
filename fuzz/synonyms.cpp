// Fuzz target: the synonym and stop-word list reader, then a query parsed with it.
//
// Input: a language byte, then the list file's bytes and a UTF-8 query separated by
// the part marker. The list is written to a file and loaded as the engine loads
// "synonyms.xml"; the query is parsed with synonyms and stop words on, and every
// keyword's synonyms are asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/chmsearch.h"
#include "fuzz/input_parts.h"
#include "fuzz/scratch_file.h"
#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"
#include "query/syn_stop_handler.h"

namespace {

constexpr size_t kMaxInputBytes = 256 * 1024;
constexpr uint32_t kLanguages[] = {1033, 1049, 1032, 1041, 2052, 1028, 1042, 1031};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint8_t switches = fuzzing::TakeByte(input);
  const auto parts = fuzzing::SplitInput(input, 2);
  const auto path = fuzzing::WriteScratchFile("synonyms.xml", parts[0]);

  CSynStopHandler handler;
  handler.Load(kLanguages[switches % std::size(kLanguages)], path.string());
  const uint32_t flags = SEARCH_SYNONYMS | SEARCH_STOP_WORDS | ((switches & 0x80u) != 0 ? SEARCH_STEMMING : 0u);
  CSQKeywordInfoArr keywords(&handler, handler.GetLcid(), flags);
  keywords.Parse(platform::Utf8ToUtf16(parts[1]));
  std::vector<std::u16string> words;
  for (int32_t i = 0; i < keywords.GetCount(); ++i) {
    const std::u16string word = keywords.GetWord(i);
    handler.GetSynonyms(word, words);
    handler.IsStopWord(word);
    handler.HasSynonymPrefix(word, words);
  }
  return 0;
}

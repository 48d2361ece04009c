// Fuzz target: the full-text index lookup over crafted index and topic-table bytes.
//
// Input: one flags byte (SEARCH_* bits for the lookup, and which of the keywords is
// record m of K), then, separated by the part marker, the bytes of "/$FIftiMain",
// "/#TOPICS", "/#STRINGS", "/#URLTBL", "/#URLSTR" and a UTF-8 list of up to four
// keywords. The parts become an uncompressed CHM container that is opened through
// chmlib and searched keyword by keyword.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/chmsearch.h"
#include "chmfile.h"
#include "fuzz/input_parts.h"
#include "fuzz/scratch_file.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"
#include "support/chm_writer.h"

namespace {

constexpr size_t kMaxInputBytes = 256 * 1024;
constexpr size_t kMaxKeywords = 4;
constexpr uint32_t kLookupFlags = SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY | SEARCH_STEMMING;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint8_t switches = fuzzing::TakeByte(input);
  const auto parts = fuzzing::SplitInput(input, 6);

  testing_support::ChmWriter writer;
  writer.AddFile("/$FIftiMain", std::string(parts[0]));
  writer.AddFile("/#TOPICS", std::string(parts[1]));
  writer.AddFile("/#STRINGS", std::string(parts[2]));
  writer.AddFile("/#URLTBL", std::string(parts[3]));
  writer.AddFile("/#URLSTR", std::string(parts[4]));
  const auto path = fuzzing::WriteScratchFile("index.chm", writer.Build());

  CHMFile file;
  if (!file.Open(platform::Utf8ToUtf16(path.string()))) return 0;
  const auto keywords = fuzzing::SplitWords(platform::Utf8ToUtf16(parts[5]), kMaxKeywords);
  const auto count = static_cast<int32_t>(keywords.size());
  const uint32_t flags = switches & kLookupFlags;
  // Bit 7 makes every keyword the same record, as when one term was looked up in
  // several spellings.
  const bool sameRecord = (switches & 0x80u) != 0;
  CSRTopicInfoArr topics;
  for (int32_t i = 0; i < count; ++i) {
    file.SearchIndex(keywords[static_cast<size_t>(i)], topics, sameRecord ? 0 : i, count, flags);
  }
  std::vector<KEYWORD_OCC_INFO> occurrences;
  for (int32_t i = 0; i < topics.GetCount(); ++i) topics.GetOccurrences(i, occurrences);
  return 0;
}

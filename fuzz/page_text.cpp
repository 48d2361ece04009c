// Fuzz target: body text extraction and summaries of a topic page.
//
// Input: a switches byte (summary class: by character count or by line; page bytes
// as UTF-16LE code units or UTF-8), then the page and a UTF-8 keyword list separated
// by the part marker. The page is cut after its document end, reduced to its body
// text (which must equal what the one-pass reader gives for the uncut page) and
// summarised for the keywords, in both summary classes when asked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/input_parts.h"
#include "platform/wide_string.h"
#include "topics/chm_intruder.h"

namespace {

constexpr size_t kMaxInputBytes = 256 * 1024;
constexpr size_t kMaxKeywords = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint8_t switches = fuzzing::TakeByte(input);
  const auto parts = fuzzing::SplitInput(input, 2);
  std::u16string page = fuzzing::BytesAsText(parts[0], (switches & 0x80u) != 0);
  const auto keywords = fuzzing::SplitWords(platform::Utf8ToUtf16(parts[1]), kMaxKeywords);

  // The one pass summaries use must give what cutting and then extracting gives.
  std::u16string oneLines;
  const bool onePass = CHMIntruder::ExtractDocumentBodyText(page, oneLines);
  CHMIntruder::CutAfterDocumentEnd(page);
  const bool extracted = CHMIntruder::ExtractBodyText(page);
  if (onePass != extracted || (extracted && oneLines != page)) __builtin_trap();
  if (!extracted) return 0;
  CHMIntruder::BuildSummary(page, keywords, (switches & 1u) != 0);
  if ((switches & 2u) != 0) CHMIntruder::BuildSummary(page, keywords, (switches & 1u) == 0);
  return 0;
}

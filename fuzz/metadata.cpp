// Fuzz target: the system, window and string records read when a CHM file opens.
//
// Input: the bytes of "/#SYSTEM", "/#WINDOWS" and "/#STRINGS", separated by the part
// marker. They become an uncompressed container that CHMFile opens, reading title,
// default topic, contents file and language; the title is then decoded and the
// contents file looked up as every caller does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chmfile.h"
#include "fuzz/input_parts.h"
#include "fuzz/scratch_file.h"
#include "platform/wide_string.h"
#include "support/chm_writer.h"

namespace {

constexpr size_t kMaxInputBytes = 128 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const auto parts = fuzzing::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  testing_support::ChmWriter writer;
  writer.AddFile("/#SYSTEM", std::string(parts[0]));
  writer.AddFile("/#WINDOWS", std::string(parts[1]));
  writer.AddFile("/#STRINGS", std::string(parts[2]));
  // A contents file for the records to name, so that the lookups below find one.
  writer.AddFile("/toc.hhc", "<object type=\"text/sitemap\"><param name=\"Local\" value=\"a.htm\"></object>");
  const auto path = fuzzing::WriteScratchFile("metadata.chm", writer.Build());

  CHMFile file;
  if (!file.Open(platform::Utf8ToUtf16(path.string()))) return 0;
  platform::Utf16ToUtf8(file.GetTitle());
  platform::Utf16ToUtf8(file.GetDefaultTopic());
  file.GetTopicCount(file.GetContentsFile());
  return 0;
}

// Fuzz target: the sitemap parser fed in chunks, directly and through CHMFile.
//
// Input: a mode byte (count or merge mode, and which code page the container's file
// declares), a chunk-size byte, then the sitemap bytes. The parser is fed chunks of
// the chosen size, each ending at its first NUL as the reader's chunks do; then the
// same bytes become "/toc.hhc" of a container whose "/#SYSTEM" names it as the
// contents file, and its merged files and topic count are read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sitemap/sitemap_parser.h"
#include "chmfile.h"
#include "fuzz/input_parts.h"
#include "fuzz/scratch_file.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"

namespace {

constexpr size_t kMaxInputBytes = 256 * 1024;
// Languages whose code pages decode merge values differently (single-byte Western,
// Cyrillic and Greek, and the multi-byte Far East pages).
constexpr uint32_t kLanguages[] = {1033, 1049, 1032, 1041, 2052, 1028, 1042, 1031};

void FeedInChunks(std::string_view sitemap, size_t chunkSize, CSitemapParser& parser) {
  while (!sitemap.empty()) {
    const std::string chunk(sitemap.substr(0, chunkSize));
    parser.Parse(chunk);
    sitemap.remove_prefix(chunk.size());
  }
}

std::string SystemNamingContents(uint32_t lcid) {
  std::string system;
  testing_support::AppendU32(system, 3);
  const std::string contents = "toc.hhc";
  testing_support::AppendU16(system, 0);
  testing_support::AppendU16(system, static_cast<uint16_t>(contents.size() + 1));
  testing_support::AppendCString(system, contents);
  testing_support::AppendU16(system, 4);
  testing_support::AppendU16(system, 4);
  testing_support::AppendU32(system, lcid);
  return system;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint8_t mode = fuzzing::TakeByte(input);
  const size_t chunkSize = 1 + fuzzing::TakeByte(input) * 16u;

  std::vector<std::string> mergeValues;
  CSitemapParser parser((mode & 1u) != 0 ? CSitemapParser::SITEMAP_MERGE : CSitemapParser::SITEMAP_COUNT,
                        &mergeValues);
  FeedInChunks(input, chunkSize, parser);

  testing_support::ChmWriter writer;
  writer.AddFile("/#SYSTEM", SystemNamingContents(kLanguages[(mode >> 1) % std::size(kLanguages)]));
  writer.AddFile("/toc.hhc", std::string(input));
  const auto path = fuzzing::WriteScratchFile("sitemap.chm", writer.Build());
  CHMFile file;
  if (!file.Open(platform::Utf8ToUtf16(path.string()))) return 0;
  std::vector<std::u16string> fileNames;
  std::vector<std::u16string> sitemapPaths;
  file.GetMergedFiles(fileNames, sitemapPaths, u"");
  file.GetTopicCount(u"/toc.hhc");
  return 0;
}

// Fuzz target: a whole CHM file, through chmlib and everything the library reads.
//
// The input is written as a help file on its own in a scratch folder; the facade
// discovers its help set (metadata, contents file, merge entries), then runs a plain
// search and a prefix search with phrases and every other flag, which reach the
// full-text index, the topic tables, the table of contents and the topic pages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/chmsearch.h"
#include "fuzz/scratch_file.h"
#include "platform/wide_string.h"

namespace {

// Real help files of interest are up to a few megabytes.
constexpr size_t kMaxInputBytes = 4 * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const auto path = fuzzing::WriteScratchFile("help.chm", std::string_view(reinterpret_cast<const char*>(data), size));
  CCHMSearch search;
  CHM_PATH_INFO pathInfo{platform::Utf8ToUtf16(path.string())};
  CHM_INFO info;
  if (!search.SetSearchCHMSet(pathInfo, &info)) return 0;
  CHMTitleInformation title;
  title.chmPath = pathInfo.chmPath;
  search.GetCHMTitle(title);
  for (const auto& [query, flags] : {std::pair<std::u16string, uint32_t>{u"the help", 0},
                                     {u"\"a b\" c* e", SEARCH_PREFIX_MATCH | SEARCH_STEMMING | SEARCH_SYNONYMS |
                                                           SEARCH_STOP_WORDS},
                                     {u"t", SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY}}) {
    SEARCH_ATTRIBUTES request;
    request.queryText = query;
    request.flags = flags;
    std::vector<RESULTS_SET> results;
    search.Search(request, results);
  }
  return 0;
}

// The summary of every result in the host's vector, cut from its topic page.
#include <algorithm>
#include <cstdint>
#include <map>

#include "chmfile.h"
#include "engine/access_lock.h"
#include "engine/chm_parser.h"
#include "engine/msits_url.h"
#include "engine/page_directory.h"
#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"
#include "topics/chm_intruder.h"

namespace {

// A result whose page is found in its file, and where that page's bytes lie (the
// page's path is not kept: a large result list would hold half a kilobyte per hit).
struct PlacedResult {
  size_t result;
  int space;
  uint64_t start;
  uint64_t length;

  chmUnitInfo Page() const {
    chmUnitInfo page{};
    page.space = space;
    page.start = start;
    page.length = length;
    return page;
  }
};

// The results of one file whose pages exist, in the order the pages are stored.
// Pages read in rank order jump about the compressed data, and chmlib decompresses
// a block again each time it has left its cache (and the block before it, to rebuild
// its decoder state); read in storage order each block is decompressed about once.
// Summaries depend on the page alone, so the order changes no result.
std::vector<PlacedResult> InStorageOrder(PageDirectory& directory, const std::vector<size_t>& resultIndices,
                                         const std::vector<std::u16string>& topicPaths) {
  std::vector<PlacedResult> placed;
  placed.reserve(resultIndices.size());
  for (size_t i : resultIndices) {
    chmUnitInfo page{};
    if (directory.FindPage(topicPaths[i], page)) placed.push_back({i, page.space, page.start, page.length});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedResult& a, const PlacedResult& b) {
    return a.space != b.space ? a.space < b.space : a.start < b.start;
  });
  return placed;
}

}  // namespace

bool CHMParser::SplitResultUrl(const std::u16string& url, std::u16string& chmPath,
                               std::u16string& topicPath) {
  return msits_url::Split(url, chmPath, topicPath);
}

// Every result of one CHM file shares one open of that file, one read of its
// directory and one unit of the lock: a search that returns thousands of topics of
// a large file then finds its pages and decompresses them once, not once per
// result. The summaries are those that opening the file anew for each result would
// give.
void CHMParser::SummarizeResults(std::vector<RESULTS_SET>& results, const CSQKeywordInfoArr& keywords) {
  summaryKeywords.clear();
  for (int32_t i = 0; i < keywords.GetCount(); ++i) summaryKeywords.push_back(keywords.GetWord(i));

  std::vector<std::u16string> topicPaths(results.size());
  std::map<std::u16string, std::vector<size_t>> byFile;
  std::vector<std::u16string> fileOrder;
  for (size_t i = 0; i < results.size(); ++i) {
    std::u16string chmPath;
    if (!SplitResultUrl(results[i].url, chmPath, topicPaths[i])) chmPath.clear();
    auto [slot, added] = byFile.try_emplace(chmPath);
    if (added) fileOrder.push_back(chmPath);
    slot->second.push_back(i);
  }
  for (const std::u16string& chmPath : fileOrder) {
    AccessLock::Guard guard(accessLock);
    CHMFile file;
    const bool opened = !chmPath.empty() && file.Open(chmPath, ContainerVerdicts());
    // Every summary is rebuilt: results whose page is missing get none.
    for (size_t i : byFile[chmPath]) results[i].summary.clear();
    if (!opened) continue;
    const uint32_t lcid = file.GetLcid();
    PageDirectory directory(file);
    for (const PlacedResult& placed : InStorageOrder(directory, byFile[chmPath], topicPaths)) {
      CHMIntruder intruder(file);
      intruder.GetSummaryAt(placed.Page(), summaryKeywords, results[placed.result].summary, lcid);
    }
  }
  summaryKeywords.clear();
}

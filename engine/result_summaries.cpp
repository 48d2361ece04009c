// The summary of every result in the host's vector, cut from its topic page.
#include <algorithm>
#include <cstdint>
#include <map>

#include "chmfile.h"
#include "engine/access_lock.h"
#include "engine/body_text_store.h"
#include "engine/chm_parser.h"
#include "engine/msits_url.h"
#include "engine/page_directory.h"
#include "platform/file_identity.h"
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

// How many bytes of body text a summary pass collects before it hands them to the
// store (after checking that the file is still the version it read).
constexpr size_t kKeptTextBatchBytes = size_t{1} << 20;

// The summary of one page from its body text: what CHMIntruder::GetSummaryAt gives.
std::u16string SummaryOf(const KeptBodyText& body, const std::vector<std::u16string>& keywords) {
  return CHMIntruder::BuildSummary(body.text, keywords, CHMIntruder::UsesCharCountSummary(body.lcid));
}

// Summarises from kept body text those of `resultIndices` whose page of the file
// version `file` has some; returns the others.
std::vector<size_t> SummarizeFromKeptText(const platform::FileIdentity& file, const std::vector<size_t>& resultIndices,
                                          const std::vector<std::u16string>& topicPaths,
                                          const std::vector<std::u16string>& keywords,
                                          std::vector<RESULTS_SET>& results) {
  std::vector<size_t> unkept;
  for (size_t i : resultIndices) {
    if (const BodyTextStore::Text body = BodyTextStore::Shared().Find(file, topicPaths[i])) {
      results[i].summary = SummaryOf(*body, keywords);
    } else {
      unkept.push_back(i);
    }
  }
  return unkept;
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
    std::vector<size_t>& ofFile = byFile[chmPath];
    // Every summary is rebuilt: results whose page is missing get none.
    for (size_t i : ofFile) results[i].summary.clear();
    if (chmPath.empty()) continue;
    // Hosts that keep file facts keep the body text of the pages they summarised;
    // a file whose every page shown is kept is not opened at all.
    const std::optional<platform::FileIdentity> version = IdentityBeforeOpen(chmPath);
    if (version) {
      ofFile = SummarizeFromKeptText(*version, ofFile, topicPaths, summaryKeywords, results);
      if (ofFile.empty()) continue;
    }
    SummarizeFromPages(chmPath, version, ofFile, topicPaths, results);
  }
  summaryKeywords.clear();
}

void CHMParser::SummarizeFromPages(const std::u16string& chmPath, const std::optional<platform::FileIdentity>& version,
                                   const std::vector<size_t>& resultIndices,
                                   const std::vector<std::u16string>& topicPaths, std::vector<RESULTS_SET>& results) {
  AccessLock::Guard guard(accessLock);
  CHMFile file;
  if (!file.Open(chmPath, ContainerVerdicts())) return;
  const uint32_t lcid = file.GetLcid();
  bool keepTexts = version && platform::DescriptorIsVersion(file.GetDescriptor(), *version);
  // Texts read since the file was last seen unchanged; handed to the store in
  // batches, so that summarising thousands of pages holds no more than a batch.
  std::vector<std::pair<size_t, BodyTextStore::Text>> read;
  size_t readBytes = 0;
  const auto keepRead = [&] {
    // Kept only when the file did not change while the pages were read.
    keepTexts = keepTexts && platform::DescriptorIsVersion(file.GetDescriptor(), *version);
    if (keepTexts) {
      for (auto& [result, body] : read) BodyTextStore::Shared().Add(*version, topicPaths[result], std::move(body));
    }
    read.clear();
    readBytes = 0;
  };
  PageDirectory directory(file);
  for (const PlacedResult& placed : InStorageOrder(directory, resultIndices, topicPaths)) {
    KeptBodyText body{{}, lcid};
    if (!CHMIntruder(file).ReadBodyTextAt(placed.Page(), body.text)) continue;
    results[placed.result].summary = SummaryOf(body, summaryKeywords);
    if (!keepTexts) continue;
    body.text.shrink_to_fit();
    readBytes += body.text.size() * sizeof(char16_t);
    read.emplace_back(placed.result, std::make_shared<const KeptBodyText>(std::move(body)));
    if (readBytes >= kKeptTextBatchBytes) keepRead();
  }
  if (keepTexts) keepRead();
}

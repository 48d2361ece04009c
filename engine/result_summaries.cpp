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
#include "platform/side_threads.h"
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

// Pages that cost at least this many bytes in all (SplitForThreads) are read by
// more than one thread: about eight compression frames, half a millisecond of
// decoding, for each thread.
constexpr uint64_t kBytesPerThread = 256 * 1024;
// A page costs its bytes and, whatever its size, about one frame and a half of
// decoding from the reset point before it.
constexpr uint64_t kBytesPerPage = 48 * 1024;

// Results [first, last) of a pass's placed results.
using SummaryPart = std::pair<size_t, size_t>;

// The placed results cut into runs of neighbouring pages of about the same cost
// each, one run per thread: a run decodes the frames of its pages, and pages that
// share a frame share a run as far as possible. One run for a few small pages,
// which a thread would only slow down.
std::vector<SummaryPart> SplitForThreads(const std::vector<PlacedResult>& placed) {
  std::vector<uint64_t> costs;
  costs.reserve(placed.size());
  uint64_t total = 0;
  for (const PlacedResult& page : placed) total += costs.emplace_back(page.length + kBytesPerPage);
  return platform::EqualRuns(costs, platform::SharesOf(total, kBytesPerThread));
}

// What one summary pass over a file's pages shares between its threads.
struct SummaryPass {
  const std::vector<std::u16string>& topicPaths;
  const std::vector<std::u16string>& keywords;
  // The version whose body texts are kept; null when none are.
  const platform::FileIdentity* keptVersion;
  // Each thread writes the summaries of its own results only.
  std::vector<RESULTS_SET>& results;

  // Reads the pages of `part` through `file` and summarises their results.
  void Summarize(const CHMFile& file, const std::vector<PlacedResult>& placed, SummaryPart part) const;
};

void SummaryPass::Summarize(const CHMFile& file, const std::vector<PlacedResult>& placed, SummaryPart part) const {
  const uint32_t lcid = file.GetLcid();
  bool keepTexts = keptVersion != nullptr;
  // Texts read since the file was last seen unchanged; handed to the store in
  // batches, so that summarising thousands of pages holds no more than a batch.
  std::vector<std::pair<size_t, BodyTextStore::Text>> read;
  size_t readBytes = 0;
  const auto keepRead = [&] {
    // Kept only when the file did not change while the pages were read.
    keepTexts = keepTexts && platform::DescriptorIsVersion(file.GetDescriptor(), *keptVersion);
    if (keepTexts) {
      for (auto& [result, body] : read) BodyTextStore::Shared().Add(*keptVersion, topicPaths[result], std::move(body));
    }
    read.clear();
    readBytes = 0;
  };
  for (size_t i = part.first; i < part.second; ++i) {
    const PlacedResult& page = placed[i];
    KeptBodyText body{{}, lcid};
    if (!CHMIntruder(file).ReadBodyTextAt(page.Page(), body.text)) continue;
    results[page.result].summary = SummaryOf(body, keywords);
    if (!keepTexts) continue;
    body.text.shrink_to_fit();
    readBytes += body.text.size() * sizeof(char16_t);
    read.emplace_back(page.result, std::make_shared<const KeptBodyText>(std::move(body)));
    if (readBytes >= kKeptTextBatchBytes) keepRead();
  }
  if (keepTexts) keepRead();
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
  const bool keepTexts = version && platform::DescriptorIsVersion(file.GetDescriptor(), *version);
  std::vector<PlacedResult> placed;
  {
    PageDirectory directory(file, resultIndices.size());
    placed = InStorageOrder(directory, resultIndices, topicPaths);
  }
  const SummaryPass pass{topicPaths, summaryKeywords, keepTexts ? &*version : nullptr, results};
  const std::vector<SummaryPart> parts = SplitForThreads(placed);
  // The first part is read through this open of the file; every other on a thread
  // of its own, through its own open of the same file (CHMFile::OpenSameFile), as
  // neither chmlib nor the decoder serves two threads at once. The lock held here
  // covers them all. A part whose thread or open cannot be had is read here after.
  platform::RunOnSideThreads(
      parts.size(),
      [&](size_t k) {
        if (k == 0) {
          pass.Summarize(file, placed, parts[k]);
          return true;
        }
        CHMFile own;
        if (!own.OpenSameFile(file, CHMFile::kFramesKeptByAThread)) return false;
        pass.Summarize(own, placed, parts[k]);
        return true;
      },
      [&](size_t k) { pass.Summarize(file, placed, parts[k]); });
}

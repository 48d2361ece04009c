// One search over the whole search set: every CHM file is looked up and ranked on
// its own, and the hits of all files are merged into the host's vector by rank.
#include <algorithm>
#include <deque>
#include <functional>

#include "chmfile.h"
#include "engine/access_lock.h"
#include "engine/chm_parser.h"
#include "engine/early_topic_count.h"
#include "engine/file_facts_cache.h"
#include "engine/msits_url.h"
#include "engine/result_order.h"
#include "fts/search_index.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "query/keyword_info_arr.h"
#include "ranking/ranker.h"
#include "ranking/topic_info_arr.h"

namespace {

std::u16string WithoutControlMarks(std::u16string text) {
  platform::ReplaceAll(text, u'\u0011', u'-');
  return text;
}

}  // namespace

bool CHMParser::Search(SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& results) {
  if (searchSet.empty()) return false;
  RunSearch(attributes, results, 0);
  return !results.empty();
}

bool CHMParser::SearchTop(SEARCH_ATTRIBUTES attributes, size_t maxResults,
                          std::vector<RESULTS_SET>& results, size_t& totalHits) {
  results.clear();
  totalHits = 0;
  if (searchSet.empty()) return false;
  totalHits = RunSearch(attributes, results, maxResults);
  return totalHits > 0;
}

// Every hit is ranked and placed; only those kept are summarised, since a summary
// (reading, decompressing and reducing a page) costs far more than a hit's ranking.
size_t CHMParser::RunSearch(const SEARCH_ATTRIBUTES& attributes, std::vector<RESULTS_SET>& results,
                            size_t keepBest) {
  searchFlags = attributes.flags;
  checkedContainers = CheckedContainers();
  CSQKeywordInfoArr keywords(synStopHandler.get(), chmInfo.lcid, searchFlags);
  keywords.Parse(attributes.queryText);
  charFolder = std::make_unique<CCharFolder>(chmInfo.lcid);
  // The host's vector is normally in rank order already (it holds earlier results
  // of this engine); only then can the hits be merged in rather than inserted one
  // by one.
  resultsSorted = IsInDescendingRankOrder(results);
  keepBestPerFile = keepBest;
  hitsLeftOut = 0;
  filesBeingIndexed.clear();
  ReportProgress(0, false);
  for (size_t i = 0; i < searchSet.size(); ++i) {
    SearchChm(searchSet[i], results, keywords, searchFlags);
    ReportProgress(i + 1, false);
  }
  charFolder.reset();
  // SearchChm keeps `results` within `keepBest` after every file.
  const size_t hits = results.size() + hitsLeftOut;
  if (!results.empty()) {
    ReportProgress(searchSet.size(), true);
    SummarizeResults(results, keywords);
  }
  checkedContainers = CheckedContainers();
  return hits;
}

void CHMParser::ReportProgress(size_t filesSearched, bool summarizing) const {
  if (progressObserver) progressObserver(SearchProgress{filesSearched, searchSet.size(), summarizing});
}

// `openedAs` is the file's identity taken before it was opened: a count is kept
// only when the path named that same file from before the open until after the
// reading, so it cannot be filed under a file that took the other's place.
int32_t CHMParser::ReadTopicCount(const CHMFile& file, const SEARCHSETINFO& element,
                                  const std::optional<platform::FileIdentity>& openedAs) {
  if (!fileFacts) return file.GetTopicCount(element.contentsPath);
  const std::string native = platform::PathToNative(element.chmPath);
  if (const std::optional<int32_t> known = fileFacts->TopicCount(native, element.contentsPath)) return *known;
  const int32_t count = file.GetTopicCount(element.contentsPath);
  if (openedAs) fileFacts->AddTopicCount(native, element.contentsPath, *openedAs, count);
  return count;
}

std::optional<platform::FileIdentity> CHMParser::IdentityBeforeOpen(const std::u16string& chmPath) const {
  platform::FileIdentity identity;
  if (!fileFacts || !platform::IdentityOfPath(platform::PathToNative(chmPath), identity)) return std::nullopt;
  return identity;
}

void CHMParser::SearchChm(SEARCHSETINFO element, std::vector<RESULTS_SET>& results,
                          const CSQKeywordInfoArr& keywords, uint32_t flags) {
  CSRRanker ranker(keywords, flags);
  CSRTopicInfoArr topics;
  topics.KeepPositions(ranker.ReadsPositions());
  std::u16string chmTitle;
  {
    AccessLock::Guard guard(accessLock);
    CHMFile file;
    const std::optional<platform::FileIdentity> openedAs = IdentityBeforeOpen(element.chmPath);
    if (file.Open(element.chmPath, ContainerVerdicts())) {
      // Kept file facts know the count after the first search; otherwise it is
      // read beside the lookups once they find anything, as they then need it.
      std::optional<EarlyTopicCount> earlyCount;
      if (!fileFacts) earlyCount.emplace(file, element.contentsPath, ContainerVerdicts());
      const int32_t count = keywords.GetCount();
      // One IndexSearch for all keywords: they share the topic tables it reads, and
      // with kept file facts so do later searches of the file.
      std::optional<KeptTopicTables> keptTables = FindKeptTopicTables(file, element, openedAs);
      const std::function<void()> onFirstTopic = [&earlyCount] {
        if (earlyCount) earlyCount->Start();
      };
      const IndexChoice choice = ChooseIndexOf(file);
      if (!choice.own || !SearchOwnIndex(file, keywords, topics, keptTables ? &*keptTables : nullptr, onFirstTopic)) {
        IndexSearch index(file, keptTables ? &*keptTables : nullptr);
        if (earlyCount) index.OnFirstTopic(onFirstTopic);
        for (int32_t i = 0; i < count; ++i) {
          index.SearchIndex(IndexKeyword(keywords.GetWord(i), *charFolder), topics, i, count, searchFlags);
        }
      }
      // Keeping only its best hits, the search needs the set's path order among
      // those alone (HitsToHandOver), not a sort of every topic's path.
      if (keepBestPerFile != 0) topics.ForgoPathOrder();
      KeepTopicTables(file, element, openedAs, keptTables);
      // The collection size only weighs the topics found; a file where nothing was
      // found spares reading its whole table of contents.
      if (topics.GetCount() > 0) {
        const int32_t total = earlyCount ? earlyCount->Take() : ReadTopicCount(file, element, openedAs);
        topics.SetTopicTotal(total >= 1 ? total : topics.GetCount());
      }
      chmTitle = file.GetTitle();
      file.Close();
    }
  }
  if (topics.GetCount() > 0) ranker.Rank(topics);

  const std::u16string titleOfChm = WithoutControlMarks(chmTitle);
  std::vector<RESULTS_SET> hits;
  for (const CSRTopicInfo* topic : HitsToHandOver(topics)) {
    RESULTS_SET result;
    result.chmTitle = titleOfChm;
    result.topicTitle = WithoutControlMarks(topic->title);
    result.url = msits_url::BuildForTopic(element.chmPath, topic->path);
    result.rank = topic->rank;
    hits.push_back(std::move(result));
  }
  AddByRank(results, std::move(hits), resultsSorted);
  if (keepBestPerFile != 0 && results.size() > keepBestPerFile) {
    hitsLeftOut += results.size() - keepBestPerFile;
    results.resize(keepBestPerFile);
  }
}

// The topics that become results, in set order: the order of paths, which a set
// that gave it up (ForgoPathOrder) has the hits sorted by. When the search keeps
// only its best hits, a file's hits beyond its own best that many cannot be among
// them (results of equal rank keep file order, then set order), so only those
// are made into results, and the rest are counted.
std::vector<const CSRTopicInfo*> CHMParser::HitsToHandOver(const CSRTopicInfoArr& set) {
  const bool inPathOrder = set.OrderedByPath();
  const std::deque<CSRTopicInfo>& topics = set.Topics();
  // Hits by their place in the set.
  std::vector<size_t> hits;
  for (size_t i = 0; i < topics.size(); ++i) {
    const CSRTopicInfo& topic = topics[i];
    if (topic.title.empty() || topic.path.empty()) continue;
    if (PassesRankThreshold(topic.rank)) hits.push_back(i);
  }
  // Paths are unique in a set.
  const auto setOrder = [&](size_t a, size_t b) {
    return inPathOrder ? a < b : platform::CompareNoCase(topics[a].path, topics[b].path) < 0;
  };
  if (keepBestPerFile != 0 && hits.size() > keepBestPerFile) {
    const auto better = [&](size_t a, size_t b) {
      return topics[a].rank != topics[b].rank ? topics[a].rank > topics[b].rank : setOrder(a, b);
    };
    const auto kept = hits.begin() + static_cast<std::ptrdiff_t>(keepBestPerFile);
    std::partial_sort(hits.begin(), kept, hits.end(), better);
    hitsLeftOut += hits.size() - keepBestPerFile;
    hits.erase(kept, hits.end());
    std::sort(hits.begin(), hits.end(), setOrder);
  } else if (!inPathOrder) {
    std::sort(hits.begin(), hits.end(), setOrder);
  }
  std::vector<const CSRTopicInfo*> handed;
  handed.reserve(hits.size());
  for (const size_t i : hits) handed.push_back(&topics[i]);
  return handed;
}

// One search over the whole search set: every CHM file is looked up and ranked on
// its own, and the hits of all files are merged into the host's vector by rank.
#include <algorithm>

#include "chmfile.h"
#include "engine/chm_access_guard.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "query/keyword_info_arr.h"
#include "ranking/ranker.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr double kRankThreshold = 0.2;
constexpr std::u16string_view kUrlPrefix = u"mk:@MSITStore:";
constexpr std::u16string_view kUrlSeparator = u"::/";

std::u16string WithoutControlMarks(std::u16string text) {
  platform::ReplaceAll(text, u'\u0011', u'-');
  return text;
}

bool IsSortedByDescendingRank(const std::vector<RESULTS_SET>& results) {
  return std::is_sorted(results.begin(), results.end(),
                        [](const RESULTS_SET& a, const RESULTS_SET& b) { return a.rank > b.rank; });
}

}  // namespace

bool CHMParser::Search(SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& results) {
  if (searchSet.empty()) return false;
  searchFlags = attributes.flags;
  CSQKeywordInfoArr keywords(synStopHandler.get(), chmInfo.lcid, searchFlags);
  keywords.Parse(attributes.queryText);
  charFolder = std::make_unique<CCharFolder>(chmInfo.lcid);
  // The host's vector is normally in rank order already (it holds earlier results
  // of this engine); only then can the insertion point be found by bisection.
  resultsSorted = IsSortedByDescendingRank(results);
  for (const SEARCHSETINFO& element : searchSet) SearchChm(element, results, keywords, searchFlags);
  charFolder.reset();
  if (results.empty()) return false;
  SummarizeResults(results, keywords);
  return true;
}

void CHMParser::InsertByRank(std::vector<RESULTS_SET>& results, RESULTS_SET result) const {
  // After every result whose rank is greater or equal: earlier files first, and
  // within a file ascending topic path, among equal ranks.
  auto at = results.begin();
  if (resultsSorted) {
    at = std::partition_point(results.begin(), results.end(),
                              [&](const RESULTS_SET& r) { return r.rank >= result.rank; });
  } else {
    while (at != results.end() && at->rank >= result.rank) ++at;
  }
  results.insert(at, std::move(result));
}

void CHMParser::SearchChm(SEARCHSETINFO element, std::vector<RESULTS_SET>& results,
                          const CSQKeywordInfoArr& keywords, uint32_t flags) {
  CSRRanker ranker(keywords, flags);
  CSRTopicInfoArr topics;
  std::u16string chmTitle;
  {
    ChmAccessGuard guard(*this);
    CHMFile file;
    if (file.Open(element.chmPath)) {
      const int32_t count = keywords.GetCount();
      for (int32_t i = 0; i < count; ++i) {
        const std::u16string word = platform::Trim(charFolder->Fold(keywords.GetWord(i)));
        file.SearchIndex(word, topics, i, count, searchFlags);
      }
      const int32_t total = file.GetTopicCount(element.contentsPath);
      topics.SetTopicTotal(total >= 1 ? total : topics.GetCount());
      chmTitle = file.GetTitle();
      file.Close();
    }
  }
  if (topics.GetCount() > 0) ranker.Rank(topics);

  const std::u16string titleOfChm = WithoutControlMarks(chmTitle);
  for (const CSRTopicInfo& topic : topics.Topics()) {
    if (topic.title.empty() || topic.path.empty()) continue;
    if (!(topic.rank > kRankThreshold)) continue;
    RESULTS_SET result;
    result.chmTitle = titleOfChm;
    result.topicTitle = WithoutControlMarks(topic.title);
    result.url = std::u16string(kUrlPrefix) + element.chmPath + std::u16string(kUrlSeparator) + topic.path;
    result.rank = topic.rank;
    InsertByRank(results, std::move(result));
  }
}

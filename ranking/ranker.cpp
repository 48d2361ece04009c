/*
 * Turns a topic set's occurrences into ranks in one fixed sequence of passes. Phrase matching and
 * group counting first reduce each topic to per-group counts and a position map; title scoring
 * then assigns the rank, and the later passes only add to it. The per-group totals and topic
 * counts gathered while the all-groups bonus is given out feed the weights, and these feed the
 * content scores, which need a second loop because scaling requires the best score of the whole
 * set.
 */
#include "ranking/ranker.h"

#include <cmath>
#include <cstddef>

#include "chmsearch.h"
#include "query/keyword_info_arr.h"
#include "ranking/group_counter.h"
#include "ranking/group_order.h"
#include "ranking/phrase_matcher.h"
#include "ranking/title_scorer.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr double kInOrderBonus = 1.0;
constexpr double kAllGroupsBonus = 0.8;
constexpr double kBestContentScore = 2.0;

// 32-bit arithmetic that wraps, as counters of this width do.
int32_t AddWrapping(int32_t total, uint32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(total) + value);
}

double TermFrequency(int32_t groupTotal, double allGroupsTotal) {
  // A zero total is returned as it is, because with no occurrences in any group the sum is 0 too
  // and the division would give NaN.
  return groupTotal > 0 ? groupTotal / allGroupsTotal : groupTotal;
}

double InverseDocumentFrequency(int32_t topicCount, int32_t collectionSize) {
  if (collectionSize <= 0) return 1.0;
  // A group found in no topic has no weight anyway (its term frequency is 0).
  const int32_t documentFrequency = topicCount > 0 ? topicCount : collectionSize;
  // A group in 10 of 1000 topics gets 2; one in every topic gets 0 and so adds nothing to content
  // scores.
  return std::log10(static_cast<double>(collectionSize) / documentFrequency);
}

}  // namespace

CSRRanker::CSRRanker(const CSQKeywordInfoArr& keywords, uint32_t searchFlags)
    : flags(searchFlags), query(&keywords) {}

void CSRRanker::Rank(CSRTopicInfoArr& topics) {
  groupTotals.clear();
  groupTopicCounts.clear();
  groupWeights.clear();
  const bool mapPositions = ChecksGroupOrder();
  FindPhraseMatches(*query, topics, mapPositions);
  CountGroups(*query, topics, mapPositions);
  ScoreTitles(topics);
  CountTopics(topics);
  ScoreContent(topics);
}

bool CSRRanker::ChecksGroupOrder() const {
  return query->GetLastGroup() > 0 && (flags & SEARCH_TITLES_ONLY) == 0;
}

bool CSRRanker::ReadsPositions() const {
  if (ChecksGroupOrder()) return true;
  for (int32_t k = 0; k < query->GetCount(); ++k) {
    int32_t group = -1;
    int32_t code = -1;
    query->GetKeywordInfo(k, group, code);
    // A code of 0 or more marks a phrase word, which FindPhraseMatches matches by position even in
    // a title-only search.
    if (code >= 0) return true;
  }
  return false;
}

void CSRRanker::ScoreTitles(CSRTopicInfoArr& topics) const {
  const CSRTitleScorer scorer(*query);
  for (CSRTopicInfo& topic : topics.Elements()) topic.rank = scorer.Score(topic.title);
}

void CSRRanker::CountTopics(CSRTopicInfoArr& topics) {
  const int32_t lastGroup = query->GetLastGroup();
  const auto groupCount = static_cast<size_t>(lastGroup + 1);
  // Entries are appended, so Rank must have cleared both vectors; left-over totals would be added
  // to again.
  groupTotals.insert(groupTotals.end(), groupCount, 0);
  groupTopicCounts.insert(groupTopicCounts.end(), groupCount, 0);
  const bool titlesOnly = (flags & SEARCH_TITLES_ONLY) != 0;
  for (CSRTopicInfo& topic : topics.Elements()) {
    bool allPresent = true;
    for (size_t g = 0; g < topic.groupCounts.size() && g < groupTotals.size(); ++g) {
      const uint32_t count = topic.groupCounts[g];
      if (count < 1) {
        allPresent = false;
        continue;
      }
      groupTotals[g] = AddWrapping(groupTotals[g], count);
      groupTopicCounts[g] += 1;
    }
    // The totals are already updated here, so a title-only search skips the bonus but still gets
    // content weights.
    if (!allPresent || titlesOnly) continue;
    int32_t chains = 0;
    // A single group is always in order, which AllGroupsInOrder says only after
    // sorting the topic's positions.
    const bool inOrder = lastGroup == 0 || AllGroupsInOrder(topic, lastGroup, chains);
    topic.rank += inOrder ? kInOrderBonus : kAllGroupsBonus;
  }
}

void CSRRanker::ComputeWeights(int32_t groupCount, int32_t collectionSize) {
  if (groupTotals.empty()) return;
  groupWeights.clear();
  if (groupCount <= 0) {
    groupWeights.push_back(1.0);
    return;
  }
  const auto count = static_cast<size_t>(groupCount);
  double total = 0.0;
  for (size_t g = 0; g < count && g < groupTotals.size(); ++g) total += groupTotals[g];
  for (size_t g = 0; g < count && g < groupTotals.size(); ++g) {
    // With totals 30 and 10, found in 10 and 100 of 100 topics, the weights are 0.75 * 1 = 0.75
    // and 0.25 * 0 = 0.
    groupWeights.push_back(TermFrequency(groupTotals[g], total) *
                           InverseDocumentFrequency(groupTopicCounts[g], collectionSize));
  }
}

void CSRRanker::ScoreContent(CSRTopicInfoArr& topics) {
  ComputeWeights(query->GetLastGroup() + 1, topics.GetTopicTotal());
  double best = 0.0;
  for (CSRTopicInfo& topic : topics.Elements()) {
    double score = 0.0;
    for (size_t g = 0; g < topic.groupCounts.size() && g < groupWeights.size(); ++g) {
      score += static_cast<double>(topic.groupCounts[g]) * groupWeights[g];
    }
    topic.contentScore = score;
    if (score > best) best = score;
  }
  // Without any positive score the unscaled sums stay, and ranks come from titles
  // and the bonus alone.
  if (best <= 0.0) return;
  for (CSRTopicInfo& topic : topics.Elements()) {
    // A raw score of 3 against a best of 6 becomes 1.
    topic.contentScore = topic.contentScore / best * kBestContentScore;
    topic.rank += topic.contentScore;
  }
}

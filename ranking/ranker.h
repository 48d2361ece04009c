// CSRRanker: ranks the search result (SR) topics of one CHM file.
//
// Ranks every topic of one CHM file's topic set. A topic's rank is the sum of
//   - its title score (0, 1 or 2; times 1.5 in a title-only search),
//   - a bonus for holding every keyword group: 1.0 in query order, else 0.8
//     (none in a title-only search),
//   - its content score: a term-frequency x inverse-document-frequency sum over
//     the groups, scaled so that the best topic of the set gets 2.
// The rank thus lies between 0 and 5.
#pragma once

#include <cstdint>
#include <vector>

class CSQKeywordInfoArr;
class CSRTopicInfoArr;

class CSRRanker {
 public:
  // `keywords` is the query the set was filled for; not owned, it must outlive
  // the ranker.
  CSRRanker(const CSQKeywordInfoArr& keywords, uint32_t searchFlags);

  // Evaluates the set (phrase matches, group counts) and sets the `rank` and
  // `contentScore` of every topic. The collection size for the inverse document
  // frequency is the set's topic total. Starts from fresh totals and weights, so
  // ranking another set with the same object gives what a new object would.
  void Rank(CSRTopicInfoArr& topics);

  // Whether ranking looks at word positions: a phrase is matched by them, and the
  // order of several groups is read from them (not in a title-only search). A
  // set filled for a ranker that does not may leave them out
  // (CSRTopicInfoArr::KeepPositions): the ranks come out the same.
  bool ReadsPositions() const;

  // The passes of Rank after evaluation, in the order Rank runs them.
  // Sets each topic's rank to its title score.
  void ScoreTitles(CSRTopicInfoArr& topics) const;
  // Adds up per-group totals and document frequencies and adds the all-groups bonus.
  void CountTopics(CSRTopicInfoArr& topics);
  // One weight per group from the totals of CountTopics; `collectionSize` <= 0
  // makes every inverse document frequency 1.
  void ComputeWeights(int32_t groupCount, int32_t collectionSize);
  // Computes the weights, then adds each topic's scaled content score to its rank.
  void ScoreContent(CSRTopicInfoArr& topics);

  const std::vector<int32_t>& GetGroupTotals() const { return groupTotals; }
  const std::vector<int32_t>& GetGroupTopicCounts() const { return groupTopicCounts; }
  const std::vector<double>& GetGroupWeights() const { return groupWeights; }

 private:
  // Sum over a group's topics of its count, for the topics where it occurs.
  std::vector<int32_t> groupTotals;
  // Number of topics in which a group occurs (its document frequency).
  std::vector<int32_t> groupTopicCounts;
  std::vector<double> groupWeights;
  // The order of the groups is looked at, through each topic's position map.
  bool ChecksGroupOrder() const;

  uint32_t flags;
  const CSQKeywordInfoArr* query;
};

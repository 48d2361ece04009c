#include "engine/result_order.h"

#include <algorithm>
#include <iterator>

bool IsInDescendingRankOrder(const std::vector<RESULTS_SET>& results) {
  return std::is_sorted(results.begin(), results.end(),
                        [](const RESULTS_SET& a, const RESULTS_SET& b) { return a.rank > b.rank; });
}

void InsertByRank(std::vector<RESULTS_SET>& results, RESULTS_SET result, bool sorted) {
  const auto notLower = [&](const RESULTS_SET& r) { return r.rank >= result.rank; };
  auto at = sorted ? std::partition_point(results.begin(), results.end(), notLower)
                   : std::find_if_not(results.begin(), results.end(), notLower);
  results.insert(at, std::move(result));
}

void AddByRank(std::vector<RESULTS_SET>& results, std::vector<RESULTS_SET> hits, bool sorted) {
  // A file without hits leaves the results where they are, unmoved.
  if (hits.empty()) return;
  if (!sorted) {
    for (RESULTS_SET& hit : hits) InsertByRank(results, std::move(hit), false);
    return;
  }
  const auto higher = [](const RESULTS_SET& a, const RESULTS_SET& b) { return a.rank > b.rank; };
  // Stable on both sides: hits of equal rank keep their order, and go after the
  // results already there.
  std::stable_sort(hits.begin(), hits.end(), higher);
  std::vector<RESULTS_SET> merged;
  merged.reserve(results.size() + hits.size());
  std::merge(std::make_move_iterator(results.begin()), std::make_move_iterator(results.end()),
             std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()),
             std::back_inserter(merged), higher);
  results = std::move(merged);
}

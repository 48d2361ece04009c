#include "engine/result_order.h"

#include <algorithm>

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

// Where a hit goes in the host's result vector: descending rank, and among equal
// ranks after the results already there.
#pragma once

#include <vector>

#include "chmsearch.h"

// Topics ranked at this value or below are not reported.
constexpr double kRankThreshold = 0.2;

inline bool PassesRankThreshold(double rank) { return rank > kRankThreshold; }

// True when `results` is in descending rank order, which lets InsertByRank find the
// place by bisection.
bool IsInDescendingRankOrder(const std::vector<RESULTS_SET>& results);

// Inserts `result` before the first element whose rank is lower than its own, or
// appends it. `sorted` says that `results` is in descending rank order.
void InsertByRank(std::vector<RESULTS_SET>& results, RESULTS_SET result, bool sorted);

// Adds `hits`, in the order given, as InsertByRank would one after the other. On a
// vector in rank order that is a stable merge, linear in the sizes instead of a
// shift of the vector's tail per hit.
void AddByRank(std::vector<RESULTS_SET>& results, std::vector<RESULTS_SET> hits, bool sorted);

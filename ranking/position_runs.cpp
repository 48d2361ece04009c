#include "ranking/position_runs.h"

#include <algorithm>
#include <iterator>
#include <optional>

void SortPositions(std::vector<uint16_t>& positions) {
  std::stable_sort(positions.begin(), positions.end());
}

size_t MergePositions(std::vector<uint16_t>& a, std::vector<uint16_t>& b) {
  SortPositions(a);
  SortPositions(b);
  std::vector<uint16_t> merged;
  merged.reserve(a.size() + b.size());
  // std::merge takes from the first range on ties, which puts a value of `b`
  // after an equal value of `a`.
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
  a.swap(merged);
  return b.size();
}

void KeepRuns(std::vector<uint16_t>& a, std::vector<uint16_t>& b, size_t runLength) {
  MergePositions(a, b);
  std::vector<uint16_t> kept;
  std::vector<uint16_t> chunk;
  // "No previous value" is a state of its own: a chunk that starts at position 0
  // must go on with 1, like any other.
  std::optional<uint16_t> previous;
  size_t i = 0;
  while (i < a.size()) {
    if (chunk.size() == runLength) {
      kept.insert(kept.end(), chunk.begin(), chunk.end());
      chunk.clear();
      previous.reset();
    }
    const uint16_t value = a[i];
    if (!previous || static_cast<uint32_t>(value) == static_cast<uint32_t>(*previous) + 1) {
      chunk.push_back(value);
      previous = value;
      ++i;
      continue;
    }
    // The run is broken; `value` is looked at again as the start of the next chunk.
    previous.reset();
    if (chunk.size() == runLength) kept.insert(kept.end(), chunk.begin(), chunk.end());
    chunk.clear();
  }
  if (chunk.size() == runLength) kept.insert(kept.end(), chunk.begin(), chunk.end());
  a.swap(kept);
}

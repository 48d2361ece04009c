// Word-position arithmetic behind phrase matching: sorting, merging, and keeping
// only runs of consecutive positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Ascending; equal values keep their order.
void SortPositions(std::vector<uint16_t>& positions);

// Sorts both arrays and merges `b` into `a`, so that `a` holds every value of both
// in ascending order, duplicates included (a value of `b` after an equal one of
// `a`). Returns the number of entries of `b`.
size_t MergePositions(std::vector<uint16_t>& a, std::vector<uint16_t>& b);

// Merges `b` into `a`, then keeps in `a` only complete runs of exactly
// `runLength` consecutive positions: a longer run is cut into runs of that length
// from its start and a shorter remainder is dropped. The merge forgets which word
// a position came from, so two occurrences of one word at adjacent positions form
// a run as well.
void KeepRuns(std::vector<uint16_t>& a, std::vector<uint16_t>& b, size_t runLength);

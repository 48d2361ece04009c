/*
 * Exercises routines on lists of 16-bit positions: sorting, merging two lists, and cutting the
 * merged list into runs of consecutive values of a given length. KeepRuns leaves its result in the
 * first list, and values outside a complete run are dropped.
 */
#include "ranking/position_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Positions = std::vector<uint16_t>;

TEST(PositionRunsTest, SortIsAscending) {
  Positions positions{40, 10, 11, 10, 0, 65535};
  SortPositions(positions);
  EXPECT_EQ(positions, (Positions{0, 10, 10, 11, 40, 65535}));
}

TEST(PositionRunsTest, MergeSortsBothAndKeepsDuplicates) {
  Positions a{40, 10};
  Positions b{11, 10, 3};
  // The returned 3 matches the number of values in b, which keeps its contents but ends up sorted.
  EXPECT_EQ(MergePositions(a, b), 3u);
  EXPECT_EQ(a, (Positions{3, 10, 10, 11, 40}));
  EXPECT_EQ(b, (Positions{3, 10, 11}));
}

struct KeepRunsCase {
  const char* name;
  Positions a;
  Positions b;
  size_t runLength;
  Positions kept;
};

// A run starts over after runLength values: 1 to 5 cut in pairs gives 1-2 and 3-4, and 5 is left
// without a partner. In 10, 10, 11 the second 10 begins afresh and pairs with 11.
TEST(PositionRunsTest, KeepRunsKeepsCompleteRunsOnly) {
  const KeepRunsCase cases[] = {
      {"pair kept, stray dropped", {10, 40}, {11}, 2, {10, 11}},
      {"two adjacent pairs", {1, 3}, {2, 4}, 2, {1, 2, 3, 4}},
      {"never adjacent", {5}, {3}, 2, {}},
      {"pair without its third word", {5, 6}, {20}, 3, {}},
      {"triple", {5, 6}, {7}, 3, {5, 6, 7}},
      {"long run cut from its start", {1, 2, 3}, {4, 5}, 2, {1, 2, 3, 4}},
      {"duplicate starts a new chunk", {10, 10}, {11}, 2, {10, 11}},
      {"same word twice adjacent", {7, 8}, {}, 2, {7, 8}},
      {"a run may start at 0", {0}, {1}, 2, {0, 1}},
      {"0 does not take any next value", {0}, {5}, 2, {}},
      {"0 then a later pair", {0, 8}, {9}, 2, {8, 9}},
      {"top of the position range", {65534}, {65535}, 2, {65534, 65535}},
      {"nothing to merge", {}, {}, 2, {}},
  };
  for (const KeepRunsCase& c : cases) {
    Positions a = c.a;
    Positions b = c.b;
    KeepRuns(a, b, c.runLength);
    EXPECT_EQ(a, c.kept) << c.name;
  }
}

}  // namespace

// Comparing the hits of two engines that search the same help set differently (with
// and without kept file facts).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "chmsearch.h"

namespace engine_testing {

// The same hits in the same order: URLs, ranks and summaries.
inline void ExpectSameHits(const std::vector<RESULTS_SET>& actual, const std::vector<RESULTS_SET>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].url, expected[i].url);
    EXPECT_EQ(actual[i].rank, expected[i].rank);
    EXPECT_EQ(actual[i].summary, expected[i].summary);
  }
}

}  // namespace engine_testing

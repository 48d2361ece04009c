// The best hits of a search through the C interface, and the count of all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c_api_objects.h"
#include "chmsearch_c.h"

namespace {

using c_api_test::Handle;
using c_api_test::Hit;
using c_api_test::HitsOf;
using c_api_test::NewHandle;
using c_api_test::Results;
using c_api_test::SamplePath;

// Returns the handle even if choosing the help set failed; the failure is recorded, and the
// searches that follow will then report their own.
Handle SampleHandle() {
  Handle handle = NewHandle();
  EXPECT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  return handle;
}

TEST(CInterfaceSearchTop, BestHitsAreTheFrontOfTheFullListAndTheTotalCountsAll) {
  Handle handle = SampleHandle();
  chmsearch_results* raw = nullptr;
  ASSERT_EQ(chmsearch_search(handle.get(), "pri", CHMSEARCH_PREFIX_MATCH, &raw), CHMSEARCH_OK);
  const Results full(raw);
  const std::vector<Hit> all = HitsOf(full.get());
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(chmsearch_results_total(full.get()), all.size());

  // The limits cover no limit (0), a real cut (1 and 2), exactly the number of hits (5) and more
  // than there are (9).
  for (size_t maxResults : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{9}}) {
    SCOPED_TRACE(maxResults);
    // Cleared so that the list of the previous round cannot pass for the result of this call.
    raw = nullptr;
    ASSERT_EQ(chmsearch_search_top(handle.get(), "pri", CHMSEARCH_PREFIX_MATCH, maxResults, &raw), CHMSEARCH_OK);
    const Results best(raw);
    // With five hits in all, a limit of 0 keeps 5, a limit of 2 keeps 2 and a limit of 9 is capped
    // at 5, which also keeps the end iterator below inside the list.
    const size_t kept = maxResults == 0 ? all.size() : std::min(maxResults, all.size());
    EXPECT_EQ(HitsOf(best.get()), std::vector<Hit>(all.begin(), all.begin() + static_cast<long>(kept)));
    // The total stays 5 even when a single hit is handed out.
    EXPECT_EQ(chmsearch_results_total(best.get()), all.size());
  }
}

TEST(CInterfaceSearchTop, NothingFoundGivesAnEmptyList) {
  Handle handle = SampleHandle();
  chmsearch_results* raw = nullptr;
  EXPECT_EQ(chmsearch_search_top(handle.get(), "zzyzx", 0, 20, &raw), CHMSEARCH_NOTHING_FOUND);
  const Results results(raw);
  // Finding nothing still yields a list object, unlike the refusals in the next test, which leave
  // the pointer null.
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(chmsearch_results_count(results.get()), 0u);
  EXPECT_EQ(chmsearch_results_total(results.get()), 0u);
}

TEST(CInterfaceSearchTop, RefusalsLeaveNoList) {
  Handle fresh = NewHandle();
  Handle handle = SampleHandle();
  struct Case {
    chmsearch_handle* handle;
    const char* query;
    chmsearch_status expected;
  };
  // "\xC3" opens a two-byte UTF-8 sequence that never gets its second byte, so the query is not
  // valid UTF-8. The last case has a good query but a handle for which no help set was chosen.
  const Case cases[] = {
      {nullptr, "print", CHMSEARCH_ERROR_INVALID_ARGUMENT},
      {handle.get(), nullptr, CHMSEARCH_ERROR_INVALID_ARGUMENT},
      {handle.get(), "\xC3", CHMSEARCH_ERROR_INVALID_ARGUMENT},
      {fresh.get(), "print", CHMSEARCH_ERROR_NO_HELP_SET},
  };
  for (const Case& c : cases) {
    // The pointer starts as a non-null value, its own address, which is never dereferenced here.
    // Finding it null afterwards shows that the refused call cleared it.
    chmsearch_results* raw = reinterpret_cast<chmsearch_results*>(&raw);
    EXPECT_EQ(chmsearch_search_top(c.handle, c.query, 0, 20, &raw), c.expected);
    EXPECT_EQ(raw, nullptr);
  }
  EXPECT_EQ(chmsearch_search_top(handle.get(), "print", 0, 20, nullptr), CHMSEARCH_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(chmsearch_results_total(nullptr), 0u);
}

}  // namespace

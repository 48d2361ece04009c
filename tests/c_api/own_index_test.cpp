// chmsearch_set_own_index: a file without a built-in index is searched through one
// built from its pages, unless the host turns that off for its handle.
#include <gtest/gtest.h>

#include <string>

#include "c_api/c_api_objects.h"
#include "chmsearch_c.h"
#include "support/help_set_builder.h"
#include "support/rebuilt_chm.h"
#include "support/temp_dir.h"

namespace {

// Counts a query's hits through the C interface, which the test uses to watch one handle's answers
// change as its own-index switch is flipped. The help file is compiled, stripped of its index and
// written under a new name before the handle opens it.
size_t HitsFor(chmsearch_handle* handle, const char* query) {
  chmsearch_results* raw = nullptr;
  // Accepts any non-negative status, not just CHMSEARCH_OK.
  EXPECT_GE(chmsearch_search(handle, query, 0, &raw), 0);
  const c_api_test::Results results(raw);
  return chmsearch_results_count(results.get());
}

TEST(CInterfaceOwnIndex, OnByDefaultAndOffPerHandle) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm;
  chm.name = "pages";
  // The word searched for stands in the body only, not in the title.
  chm.topics = {{"a.htm", "Lantern", "<p>the lantern burns paraffin</p>"}};
  testing_support::ChmWriter writer = testing_support::RebuildWithWriter(testing_support::CompileChm(dir.path(), chm));
  writer.RemoveFile("/$FIftiMain");
  const std::string path = (dir.path() / "without.chm").string();
  writer.WriteTo(path);

  const c_api_test::Handle handle = c_api_test::NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), path.c_str()), CHMSEARCH_OK);
  EXPECT_EQ(HitsFor(handle.get(), "paraffin"), 1u);
  // The help set is not chosen again, so the switch must act on the one already set.
  ASSERT_EQ(chmsearch_set_own_index(handle.get(), 0), CHMSEARCH_OK);
  EXPECT_EQ(HitsFor(handle.get(), "paraffin"), 0u);
  ASSERT_EQ(chmsearch_set_own_index(handle.get(), 1), CHMSEARCH_OK);
  EXPECT_EQ(HitsFor(handle.get(), "paraffin"), 1u);
  EXPECT_EQ(chmsearch_set_own_index(nullptr, 1), CHMSEARCH_ERROR_INVALID_ARGUMENT);
}

}  // namespace

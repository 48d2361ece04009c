// A file of the served set whose built-in index is missing is searched through an
// index built from its pages, on a thread of the viewer's own from the start;
// searches meanwhile say which files are still being indexed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/rebuilt_chm.h"
#include "support/temp_dir.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(OwnIndexServing, AFileWithoutABuiltInIndexIsSearchedOnceIndexed) {
  testing_support::TempDir dir;
  for (const char* name : {"notes.chm", "sharing.chm", "printing.chm"}) {
    fs::copy_file(serve_testing::SampleHelpSet().parent_path() / name, dir.path() / name);
  }
  testing_support::ChmWriter editing =
      testing_support::RebuildWithWriter(serve_testing::SampleHelpSet().parent_path() / "editing.chm");
  editing.RemoveFile("/$FIftiMain");
  editing.WriteTo(dir.path() / "editing.chm");

  serve_testing::RunningViewer viewer(dir.path() / "notes.chm");
  const httplib::Result early = viewer.Client().Get("/api/search?q=bold");
  ASSERT_TRUE(early);
  ASSERT_EQ(early->status, 200);
  const json first = json::parse(early->body);
  ASSERT_TRUE(first["indexing"].is_array());
  // Either the index was ready already, or the file is named as being indexed.
  if (first["results"].size() < 2) {
    EXPECT_EQ(first["indexing"], json::array({"editing.chm"}));
  }

  viewer.Host().WaitForIndexing();
  const httplib::Result later = viewer.Client().Get("/api/search?q=bold");
  ASSERT_TRUE(later);
  const json answer = json::parse(later->body);
  EXPECT_TRUE(answer["indexing"].empty());
  bool fromEditing = false;
  for (const json& result : answer["results"]) fromEditing = fromEditing || result["url"] == "/topic/1/formatting.htm";
  EXPECT_TRUE(fromEditing) << answer.dump();
}

}  // namespace

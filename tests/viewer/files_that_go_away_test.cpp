// Files of the set that go away while the viewer serves them (deleted, made
// unreadable, overwritten with something broken): the viewer names the file and
// the reason beside the results, on the file's pages and in the help-set
// information, and serves the file again once it is back.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "chm/chm_compression_check.h"
#include "support/rebuilt_chm.h"
#include "support/temp_dir.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json GetJson(httplib::Client& client, const std::string& path) {
  const httplib::Result response = client.Get(path.c_str());
  if (!response) throw std::runtime_error("no response for " + path);
  return json::parse(response->body);
}

// The sample set copied, so that its merged editing.chm can be taken away.
class FilesThatGoAway : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"notes.chm", "editing.chm", "sharing.chm", "printing.chm"}) {
      fs::copy_file(serve_testing::SampleHelpSet().parent_path() / name, dir.path() / name);
    }
    viewer = std::make_unique<serve_testing::RunningViewer>(dir.path() / "notes.chm");
  }

  fs::path Editing() const { return dir.path() / "editing.chm"; }

  testing_support::TempDir dir;
  std::unique_ptr<serve_testing::RunningViewer> viewer;
};

TEST_F(FilesThatGoAway, EachWayOfGoingIsNamedAndTheFileRecoversWhenBack) {
  struct Case {
    const char* state;
    void (*takeAway)(const fs::path&);
  };
  const Case cases[] = {
      {"missing", [](const fs::path& file) { fs::rename(file, file.string() + ".away"); }},
      {"unreadable", [](const fs::path& file) {
         fs::rename(file, file.string() + ".away");
         fs::create_directory(file);
       }},
      {"damaged", [](const fs::path& file) {
         fs::rename(file, file.string() + ".away");
         std::ofstream(file) << "ITSF but nothing more";
       }},
  };
  for (const Case& c : cases) {
    c.takeAway(Editing());
    const json answer = GetJson(viewer->Client(), "/api/search?q=bold");
    ASSERT_EQ(answer["unavailable"].size(), 1u) << c.state;
    EXPECT_EQ(answer["unavailable"][0]["name"], "editing.chm");
    EXPECT_EQ(answer["unavailable"][0]["state"], c.state);
    EXPECT_FALSE(answer["unavailable"][0]["reason"].get<std::string>().empty());
    EXPECT_EQ(GetJson(viewer->Client(), "/api/helpset")["files"][1]["state"], c.state);
    const httplib::Result page = viewer->Client().Get("/topic/1/formatting.htm");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
    EXPECT_NE(page->body.find("editing.chm"), std::string::npos) << c.state;
    EXPECT_NE(page->body.find("not available"), std::string::npos) << c.state;

    fs::remove_all(Editing());
    fs::rename(Editing().string() + ".away", Editing());
    EXPECT_TRUE(GetJson(viewer->Client(), "/api/search?q=bold")["unavailable"].empty()) << c.state;
    EXPECT_EQ(GetJson(viewer->Client(), "/api/helpset")["files"][1]["state"], "readable");
    const httplib::Result back = viewer->Client().Get("/topic/1/formatting.htm");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200) << c.state;
  }
}

long PeakMemoryKb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file swapped for one whose directory claims a reset table of 4 GiB or 2^57
// bytes: it is named as damaged beside the results, what can be read of it is
// still searched and served, the rest of the set answers as before, and the claim
// costs no memory.
TEST_F(FilesThatGoAway, AFileClaimingHugeLengthsIsNamedAndCostsNoMemory) {
  const fs::path intact = dir.path() / "editing.intact";
  fs::copy_file(Editing(), intact);
  const long peakBefore = PeakMemoryKb();
  for (const uint64_t claimed : {uint64_t{1} << 32, uint64_t{1} << 57}) {
    testing_support::ChmWriter hostile = testing_support::RebuildWithWriter(intact);
    hostile.ClaimLength(kResetTableName, claimed);
    const fs::path swapped = dir.path() / "editing.swapped";
    hostile.WriteTo(swapped);
    fs::rename(swapped, Editing());
    for (int search = 0; search < 3; ++search) {
      const httplib::Result response = viewer->Client().Get("/api/search?q=bold");
      ASSERT_TRUE(response);
      ASSERT_EQ(response->status, 200) << claimed;
      const json answer = json::parse(response->body);
      ASSERT_EQ(answer["unavailable"].size(), 1u) << claimed;
      EXPECT_EQ(answer["unavailable"][0]["name"], "editing.chm");
      EXPECT_EQ(answer["unavailable"][0]["state"], "damaged");
      EXPECT_TRUE(answer["unavailable"][0]["searched"].get<bool>());
      EXPECT_FALSE(answer["results"].empty()) << claimed;
    }
    const json elsewhere = GetJson(viewer->Client(), "/api/search?q=printer");
    EXPECT_FALSE(elsewhere["results"].empty()) << claimed;
    EXPECT_EQ(GetJson(viewer->Client(), "/api/helpset")["files"][1]["state"], "damaged");
    const httplib::Result page = viewer->Client().Get("/topic/1/formatting.htm");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << claimed;
  }
  EXPECT_LT(PeakMemoryKb() - peakBefore, 100 * 1024);

  fs::copy_file(intact, Editing(), fs::copy_options::overwrite_existing);
  EXPECT_TRUE(GetJson(viewer->Client(), "/api/search?q=bold")["unavailable"].empty());
}

TEST_F(FilesThatGoAway, APageMissingFromAReadableFileIsAPlainNotFound) {
  const httplib::Result page = viewer->Client().Get("/topic/1/no_such_page.htm");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 404);
  EXPECT_EQ(page->body.find("not available"), std::string::npos);
}

}  // namespace

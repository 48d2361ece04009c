// Files of the set that go away while the viewer serves them (deleted, made
// unreadable, overwritten with something broken): the viewer names the file and
// the reason beside the results, on the file's pages and in the help-set
// information, and serves the file again once it is back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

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

TEST_F(FilesThatGoAway, APageMissingFromAReadableFileIsAPlainNotFound) {
  const httplib::Result page = viewer->Client().Get("/topic/1/no_such_page.htm");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 404);
  EXPECT_EQ(page->body.find("not available"), std::string::npos);
}

}  // namespace

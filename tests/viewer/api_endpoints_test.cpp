// The JSON API of the viewer: the help set, its contents tree and search.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "viewer_fixture.h"

namespace {

using nlohmann::json;
using serve_testing::RunningViewer;

// Starts a viewer over a help set, sends it requests through an HTTP client and compares the
// parsed JSON with what that set must give. The ApiEndpoints tests share one running viewer and
// only read from it, while the paging test starts its own over the sample set. Requests that
// should succeed go through this helper, which throws when there is no response and expects status
// 200 and the JSON content type. A request that should be refused has to use the client directly.
json GetJson(httplib::Client& client, const std::string& path) {
  const httplib::Result response = client.Get(path.c_str());
  if (!response) throw std::runtime_error("no response for " + path);
  EXPECT_EQ(response->status, 200) << path;
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json; charset=utf-8");
  return json::parse(response->body);
}

// Only the query is encoded. `flags` is appended as it stands, so it must begin with "&".
std::string SearchPath(const std::string& query, const std::string& flags = "") {
  return "/api/search?q=" + httplib::detail::encode_query_param(query) + flags;
}

class ApiEndpoints : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { viewer = new RunningViewer(serve_testing::TrickyHelpSet()); }
  static void TearDownTestSuite() {
    delete viewer;
    viewer = nullptr;
  }
  static RunningViewer* viewer;
};
RunningViewer* ApiEndpoints::viewer = nullptr;

TEST_F(ApiEndpoints, HelpSetNamesTitleDefaultTopicFlagsAndFiles) {
  const json helpSet = GetJson(viewer->Client(), "/api/helpset");
  EXPECT_EQ(helpSet["title"], serve_testing::kTrickyTitle);
  // The number after "/topic/" is the file's position in `files`: 0 for tricky.chm and 1 for
  // child.chm.
  EXPECT_EQ(helpSet["defaultTopic"], "/topic/0/intro.htm");
  // Word prefixes are offered whatever the language; English offers every flag.
  EXPECT_EQ(helpSet["flags"], json::parse(R"(["prefix","titles","stemming","synonyms","stopwords"])"));
  ASSERT_EQ(helpSet["files"].size(), 2u);
  EXPECT_EQ(helpSet["files"][0]["name"], "tricky.chm");
  EXPECT_EQ(helpSet["files"][1]["name"], "child.chm");
  EXPECT_EQ(helpSet["files"][1]["title"], "Child Help");
  EXPECT_EQ(helpSet["files"][1]["state"], "readable");
}

TEST_F(ApiEndpoints, ContentsTreeSplicesTheMergedFileAtItsMergePoint) {
  const json contents = GetJson(viewer->Client(), "/api/contents");
  // The child's page stands in the list like the others, but its address carries file number 1.
  // The script tag in the first name arrives as plain text inside a JSON string.
  const json expected = json::parse(R"([
    {"name": "<script>window.topicRan=1</script>Lantern intro", "url": "/topic/0/intro.htm"},
    {"name": "Deep page", "url": "/topic/0/sub/deep.htm"},
    {"name": "Isolation", "url": "/topic/0/isolation.htm"},
    {"name": "Links out", "url": "/topic/0/links.htm"},
    {"name": "Child page", "url": "/topic/1/child_page.htm"}
  ])");
  EXPECT_EQ(contents, expected) << contents.dump(2);
}

TEST_F(ApiEndpoints, SearchFindsTopicsOfEveryFileWithViewerUrls) {
  struct Case {
    std::string query;
    std::string topicTitle;
    std::string chmTitle;
    std::string url;
    std::string summaryPart;
  };
  const Case cases[] = {
      {"lanterns", serve_testing::kTrickyTopicPlainTitle, serve_testing::kTrickyTitle, "/topic/0/intro.htm",
       "Lanterns guide the sailors home"},
      {"wicks", "Child page", "Child Help", "/topic/1/child_page.htm", "keepers trim the wicks"},
  };
  for (const Case& c : cases) {
    const json answer = GetJson(viewer->Client(), SearchPath(c.query));
    EXPECT_EQ(answer["query"], c.query);
    // This has to stop the test, because taking element 0 of an empty constant array is undefined.
    ASSERT_FALSE(answer["results"].empty()) << c.query;
    const json& first = answer["results"][0];
    EXPECT_EQ(first["topicTitle"], c.topicTitle);
    EXPECT_EQ(first["chmTitle"], c.chmTitle);
    EXPECT_EQ(first["url"], c.url);
    EXPECT_NE(first["summary"].get<std::string>().find(c.summaryPart), std::string::npos) << first.dump();
    EXPECT_GT(first["rank"].get<double>(), 0.2);
    // Holds because all hits fit into one answer; with paging, `total` can be larger than the
    // list.
    EXPECT_EQ(answer["total"], answer["results"].size());
  }
}

TEST_F(ApiEndpoints, SearchTakesOnlyTheSupportedFlagsFromTheirParameters) {
  struct Case {
    std::string query;
    std::string flags;
    bool found;
  };
  // "sailor" needs stemming to reach the "sailors" of the text, and "harbour" is found until the
  // search is limited to titles. A flag set to 0 acts as if it were absent.
  const Case cases[] = {
      {"sailor", "", false},
      {"sailor", "&stemming=1", true},
      {"sailor", "&stemming=0", false},
      {"harbour", "", true},
      {"harbour", "&titles=1", false},
      // Whole words unless prefix=1, which is honoured for every help set.
      {"lant", "", false},
      {"lant", "&prefix=1", true},
      {"lant", "&prefix=0", false},
  };
  for (const Case& c : cases) {
    const json answer = GetJson(viewer->Client(), SearchPath(c.query, c.flags));
    EXPECT_EQ(!answer["results"].empty(), c.found) << c.query << c.flags;
  }
}

TEST_F(ApiEndpoints, EmptyQueryFindsNothingAndOverlongQueryIsRefused) {
  // A query of blanks is a valid request: status 200 with an empty list.
  EXPECT_TRUE(GetJson(viewer->Client(), SearchPath("   "))["results"].empty());
  const httplib::Result tooLong = viewer->Client().Get(SearchPath(std::string(1001, 'a')).c_str());
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->status, 400);
}

TEST_F(ApiEndpoints, IndexOfASetWithoutKeywordsIsEmpty) {
  EXPECT_EQ(GetJson(viewer->Client(), "/api/index"), json::array());
}

// The bundled sample set: "e" begins words of every topic but a few.
TEST(ApiPaging, LaterPagesFollowTheFirstAndTotalCountsAllHits) {
  RunningViewer sample(serve_testing::SampleHelpSet());
  const json all = GetJson(sample.Client(), SearchPath("e", "&prefix=1"));
  const std::size_t total = all["total"].get<std::size_t>();
  // The later request skips two hits, so there must be more than two for it to return one.
  ASSERT_GT(total, 2u);
  EXPECT_EQ(all["start"], 0);
  EXPECT_EQ(all["results"].size(), total);
  const json later = GetJson(sample.Client(), SearchPath("e", "&prefix=1&start=2"));
  EXPECT_EQ(later["total"], total);
  EXPECT_EQ(later["start"], 2);
  ASSERT_EQ(later["results"].size(), total - 2);
  // `start` counts from zero, so with start=2 the third hit of the full list comes first.
  EXPECT_EQ(later["results"][0]["url"], all["results"][2]["url"]);
  // The number doesn't fit in 32 bits. It must still count as past the end and give no results,
  // with the total unchanged.
  const json beyond = GetJson(sample.Client(), SearchPath("e", "&prefix=1&start=999999999999"));
  EXPECT_TRUE(beyond["results"].empty());
  EXPECT_EQ(beyond["total"], total);
}

}  // namespace

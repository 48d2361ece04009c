// The viewer on the bundled sample help set, whose root merges two files, one of
// which merges a third; and many requests at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "viewer_fixture.h"

namespace {

using nlohmann::json;

// "name -> url" of every entry, depth first.
void Flatten(const json& nodes, std::vector<std::string>& out) {
  for (const json& node : nodes) {
    // A parent is written before its children, which keeps the order a reader sees in the tree. An
    // entry without a URL is kept as "name -> " instead of making the lookup throw.
    out.push_back(node["name"].get<std::string>() + " -> " + node.value("url", ""));
    if (node.contains("children")) Flatten(node["children"], out);
  }
}

TEST(SampleHelpSet, ContentsHoldEveryMergedFileInMergeOrder) {
  serve_testing::RunningViewer viewer(serve_testing::SampleHelpSet());
  const httplib::Result response = viewer.Client().Get("/api/contents");
  ASSERT_TRUE(response);
  std::vector<std::string> entries;
  Flatten(json::parse(response->body), entries);
  // The number after /topic/ is the file's place in the set, with 0 for the root. The lists are
  // compared in order, so an entry spliced in at the wrong place fails even when none is missing.
  const std::vector<std::string> expected = {
      "Welcome to Lighthouse Notes -> /topic/0/welcome.htm",
      "Getting started -> /topic/0/getting_started.htm",
      "Keyboard shortcuts -> /topic/0/shortcuts.htm",
      "Formatting text -> /topic/1/formatting.htm",
      "Working with tables -> /topic/1/tables.htm",
      "Checking spelling -> /topic/1/spelling.htm",
      "Exporting notes -> /topic/2/export.htm",
      "Sending notes by e-mail -> /topic/2/email.htm",
      "Printing a note -> /topic/3/print.htm",
      "Page setup and margins -> /topic/3/page_setup.htm",
      "Choosing a printer -> /topic/3/printers.htm",
  };
  EXPECT_EQ(entries, expected);
}

TEST(SampleHelpSet, ResultsOfEveryFileLinkToTheirTopics) {
  serve_testing::RunningViewer viewer(serve_testing::SampleHelpSet());
  const httplib::Result response = viewer.Client().Get("/api/search?q=bold");
  ASSERT_TRUE(response);
  const json answer = json::parse(response->body);
  std::vector<std::string> urls;
  for (const json& result : answer["results"]) urls.push_back(result["url"]);
  // The word occurs in the root and in a merged file, so each link must carry the number of its
  // own file. The order of the results is compared too.
  EXPECT_EQ(urls, (std::vector<std::string>{"/topic/0/getting_started.htm", "/topic/1/formatting.htm"}));
}

TEST(SampleHelpSet, ConcurrentSearchesAndPagesAllGetTheirAnswers) {
  serve_testing::RunningViewer viewer(serve_testing::SampleHelpSet());
  const int port = viewer.Server().Port();
  constexpr int kThreads = 6;
  constexpr int kRounds = 8;
  // Each thread writes only to its own element, so the counters need no lock.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures, &viewer, port, t] {
      // Every thread has its own client, which must be given the run's token before its requests
      // are accepted. Together the threads send 6 x 8 x 2 = 96 requests.
      httplib::Client client("127.0.0.1", port);
      serve_testing::Authorize(client, viewer.Server());
      for (int round = 0; round < kRounds; ++round) {
        const httplib::Result search = client.Get("/api/search?q=bold");
        const httplib::Result page = client.Get("/topic/1/formatting.htm");
        // Each response is tested before it is read, because a failed request leaves the result
        // empty. Failures are counted, not asserted, and checked once in the main thread.
        const bool good = search && search->status == 200 &&
                          search->body.find("/topic/1/formatting.htm") != std::string::npos && page &&
                          page->status == 200 && page->body.find("Formatting text") != std::string::npos;
        if (!good) ++failures[t];
      }
    });
  }
  // All threads must end before the counters are read and before the viewer they refer to is
  // destroyed.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST(SampleHelpSet, ServerStopsRightAfterItStarts) {
  viewer::HelpSetHost host;
  ASSERT_TRUE(host.Open(serve_testing::SampleHelpSet().string(), ""));
  viewer::HelpServer server(host);
  ASSERT_TRUE(server.Start());
  EXPECT_GT(server.Port(), 0);
  // A server that is already running refuses to start again, and the refusal must not keep the
  // Stop() below from working.
  EXPECT_FALSE(server.Start());
  server.Stop();
  httplib::Client client("127.0.0.1", server.Port());
  // Bounds the wait for a connection to one second. A connection that fails leaves the result
  // empty, which is what the next check expects.
  client.set_connection_timeout(1);
  EXPECT_FALSE(client.Get("/"));
}

TEST(SampleHelpSet, UnusableFilesAreNotOpened) {
  viewer::HelpSetHost host;
  EXPECT_FALSE(host.Open("/nonexistent/help.chm", ""));
  // This file exists and is no CHM file, so the refusal rests on its content and not on a missing
  // path.
  EXPECT_FALSE(host.Open(std::string(CHMSEARCH_SOURCE_DIR) + "/README.md", ""));
}

}  // namespace

// Files of the help set served below /topic/: pages with their security policy,
// redirects across the set's files, and 404 for everything else.
#include <gtest/gtest.h>

#include <string>

#include "viewer/security_headers.h"
#include "viewer_fixture.h"

namespace {

using serve_testing::RunningViewer;

// One viewer is started for the whole suite and shared by its tests through the static pointer, so
// a test must not leave changes in the server or the client that a later one would notice.
class TopicServing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { viewer = new RunningViewer(serve_testing::TrickyHelpSet()); }
  static void TearDownTestSuite() {
    delete viewer;
    viewer = nullptr;
  }
  // The result is empty when no response arrived at all, so a test asserts it before reading the
  // status, headers or body.
  static httplib::Result Get(const std::string& path) { return viewer->Client().Get(path.c_str()); }
  static RunningViewer* viewer;
};
RunningViewer* TopicServing::viewer = nullptr;

TEST_F(TopicServing, PageComesWithTheTopicPolicyAndItsType) {
  // Index 0 is the root file, tricky.chm, and index 1 is the child.chm it merges; the addresses in
  // this suite rely on that order.
  const httplib::Result page = Get("/topic/0/intro.htm");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"), viewer::kTopicPolicy);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_NE(page->body.find("Lanterns guide the sailors home"), std::string::npos);
}

// Pages carry the viewer's script for topic pages inline (a sandboxed page's own
// requests come without the viewer's cookie), and no frame-ancestors list, which
// could not name the sandboxed viewer frame above them.
TEST_F(TopicServing, PagesCarryTheFrameScriptAndMayBeFramedByPagesOfTheSet) {
  const httplib::Result page = Get("/topic/0/intro.htm");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("chmsearch: 'shown'"), std::string::npos);
  EXPECT_LT(page->body.find("chmsearch: 'shown'"), page->body.rfind("</body>"));
  EXPECT_EQ(std::string(viewer::kTopicPolicy).find("frame-ancestors"), std::string::npos);
  EXPECT_NE(std::string(viewer::kTopicPolicy).find("allow-popups-to-escape-sandbox"), std::string::npos);
}

// Under nosniff a browser takes a style sheet only as text/css, and help files
// name theirs "*.stylesheet" and the like.
TEST_F(TopicServing, WhatAPageLoadsAsAStyleSheetIsServedAsCss) {
  // The same page is fetched twice with a different Sec-Fetch-Dest, which shows that the header
  // decides the type here and not the .htm ending.
  const httplib::Result asStyle = viewer->Client().Get("/topic/0/sub/deep.htm", {{"Sec-Fetch-Dest", "style"}});
  ASSERT_TRUE(asStyle);
  EXPECT_EQ(asStyle->get_header_value("Content-Type"), "text/css");
  const httplib::Result asPage = viewer->Client().Get("/topic/0/sub/deep.htm", {{"Sec-Fetch-Dest", "empty"}});
  ASSERT_TRUE(asPage);
  EXPECT_EQ(asPage->get_header_value("Content-Type"), "text/html");
}

TEST_F(TopicServing, LinksIntoMergedFilesAreRewrittenBelowThePagesOwnFile) {
  const httplib::Result page = Get("/topic/0/intro.htm");
  ASSERT_TRUE(page);
  // The link written as "ms-its:child.chm::/child_page.htm" stays below index 0, the file of the
  // page that holds it. Following it leads to the redirect to index 1 that the next test checks.
  EXPECT_NE(page->body.find(R"(href="/topic/0/child.chm::/child_page.htm")"), std::string::npos) << page->body;
  EXPECT_EQ(page->body.find("ms-its:"), std::string::npos);
}

TEST_F(TopicServing, PathsNamingACHMFileRedirectToThatFilesPage) {
  struct Case {
    std::string path;
    std::string location;
  };
  // The file is found by its name alone, in any letter case, so folders, a drive or a
  // "mk:@MSITStore:" prefix before it make no difference. A merged file can lead back to the root
  // file, and "child.chm::child_page.htm" gains the slash its address needs.
  const Case cases[] = {
      {"/topic/0/child.chm::/child_page.htm", "/topic/1/child_page.htm"},
      {"/topic/0/sub/CHILD.CHM::/child_page.htm", "/topic/1/child_page.htm"},
      {"/topic/1/C:/Help/tricky.chm::/sub/deep.htm", "/topic/0/sub/deep.htm"},
      {"/topic/0/mk:@MSITStore:child.chm::child_page.htm", "/topic/1/child_page.htm"},
  };
  for (const Case& c : cases) {
    const httplib::Result response = Get(c.path);
    ASSERT_TRUE(response) << c.path;
    // The client does not follow redirects unless told to, so the 302 itself and its target are
    // visible here.
    EXPECT_EQ(response->status, 302) << c.path;
    EXPECT_EQ(response->get_header_value("Location"), c.location) << c.path;
  }
}

TEST_F(TopicServing, PathsInsideAFileAreNormalised) {
  // Escapes are decoded before the path is normalised, so "sub%2F..%2Fintro.htm" becomes
  // "sub/../intro.htm" and then "intro.htm". Letter case is ignored and a backslash counts as a
  // slash.
  for (const char* path : {"/topic/0/sub/../intro.htm", "/topic/0/./intro.htm", "/topic/0//intro.htm",
                           "/topic/0/sub%2F..%2Fintro.htm", "/topic/0/INTRO.HTM", "/topic/0/sub\\deep.htm"}) {
    const httplib::Result response = Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
  }
}

TEST_F(TopicServing, AnythingOutsideTheSetsFilesIsNotFound) {
  // The set has two files, so index 2 is past the end, and "00000001" is refused although its
  // value, 1, would name child.chm. Dots that climb above the root fail whether plain or escaped,
  // and "//etc/passwd" is merely a path the help file does not hold. "#SYSTEM" has to be sent as
  // "%23SYSTEM", since a bare "#" starts a fragment. A reference to a file outside the set, or one
  // climbing out of child.chm, gets no redirect.
  const char* paths[] = {
      "/topic/0/missing.htm",
      "/topic/2/intro.htm",
      "/topic/x/intro.htm",
      "/topic/00000001/child_page.htm",
      "/topic/0/",
      "/topic/0",
      "/topic/0/../intro.htm",
      "/topic/0/../../../../etc/passwd",
      "/topic/0/%2e%2e/intro.htm",
      "/topic/0/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
      "/topic/0/..%5c..%5cetc%5cpasswd",
      "/topic/0//etc/passwd",
      "/topic/0/%2Fetc%2Fpasswd",
      "/topic/0/%23SYSTEM",
      "/topic/0/$FIftiMain",
      "/topic/0/::DataSpace/NameList",
      "/topic/0/intro.htm%00.png",
      "/topic/0/other.chm::/intro.htm",
      "/topic/0/child.chm::/../../etc/passwd",
      "/etc/passwd",
      "/api/nothing",
      "/viewer.json",
  };
  for (const char* path : paths) {
    const httplib::Result response = Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 404) << path;
  }
}

TEST_F(TopicServing, ViewerPageAndItsFilesAreEmbeddedWithTheViewerPolicy) {
  struct Case {
    std::string path;
    std::string type;
    std::string part;
  };
  // The last field is a piece of text that the file must contain, so an empty or swapped file
  // fails even when its type is right.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<script src=\"/viewer.js\""},
      {"/index.html", "text/html; charset=utf-8", "<iframe id=\"topic\""},
      {"/viewer.js", "text/javascript; charset=utf-8", "textContent"},
      {"/viewer.css", "text/css; charset=utf-8", "#sidebar"},
  };
  for (const Case& c : cases) {
    const httplib::Result response = Get(c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, 200) << c.path;
    EXPECT_EQ(response->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(response->get_header_value("Content-Security-Policy"), viewer::kViewerPolicy) << c.path;
    EXPECT_NE(response->body.find(c.part), std::string::npos) << c.path;
  }
}

TEST_F(TopicServing, RequestsForAnotherHostNameAreRefused) {
  // The request still goes to the loopback server with the shared client's cookie and the right
  // port; the host name is the one thing that differs, so the 403 must come from it.
  const httplib::Headers foreign = {{"Host", "attacker.example:" + std::to_string(viewer->Server().Port())}};
  const httplib::Result response = viewer->Client().Get("/api/helpset", foreign);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 403);
  // The counterpart with an accepted name shows that the cookie and the address are in order.
  const httplib::Headers local = {{"Host", "localhost:" + std::to_string(viewer->Server().Port())}};
  const httplib::Result allowed = viewer->Client().Get("/api/helpset", local);
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 200);
}

}  // namespace

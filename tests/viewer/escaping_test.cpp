// Texts of a help file that hold markup reach the viewer as JSON strings whose
// "<", ">" and "&" are escaped, and come back unchanged when parsed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "viewer/viewer_json.h"
#include "viewer_fixture.h"

namespace {

using nlohmann::json;

TEST(JsonText, EscapesMarkupCharactersInsideStrings) {
  const json document = {{"title", "<script>alert(\"x\")</script> & more"}};
  const std::string text = viewer::JsonText(document);
  EXPECT_EQ(text, R"({"title":"\u003cscript\u003ealert(\"x\")\u003c/script\u003e \u0026 more"})");
  EXPECT_EQ(json::parse(text), document);
}

// The byte 0xFF cannot occur in UTF-8. It comes back as U+FFFD, the bytes EF BF BD, and the text
// around it survives.
TEST(JsonText, ReplacesMalformedText) {
  const json document = {{"title", std::string("bad \xff byte")}};
  EXPECT_EQ(json::parse(viewer::JsonText(document))["title"], "bad \xEF\xBF\xBD byte");
}

TEST(ScriptTitles, StayEscapedInEveryJsonDocument) {
  serve_testing::RunningViewer viewer(serve_testing::TrickyHelpSet());
  struct Case {
    std::string path;
    std::string title;
  };
  const Case cases[] = {
      {"/api/helpset", serve_testing::kTrickyTitle},
      {"/api/contents", serve_testing::kTrickyTopicTitle},
      {"/api/search?q=lanterns", serve_testing::kTrickyTitle},
  };
  for (const Case& c : cases) {
    const httplib::Result response = viewer.Client().Get(c.path.c_str());
    ASSERT_TRUE(response) << c.path;
    // No raw "<" may occur anywhere in the body, and the escaped form must be there, so a body
    // without the title cannot pass. dump() writes "<" plainly again, which lets the title be
    // found at whatever depth it sits.
    EXPECT_EQ(response->body.find('<'), std::string::npos) << response->body;
    EXPECT_NE(response->body.find(R"(\u003cscript\u003e)"), std::string::npos) << response->body;
    EXPECT_NE(json::parse(response->body).dump().find(c.title), std::string::npos) << c.path;
  }
}

}  // namespace

// The viewer in headless Chromium, driven by browser/viewer_test.mjs (Playwright).
// Skipped, saying why, on a machine without Chromium, Node.js or the Playwright
// package (browser/setup.sh installs them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBrowserDir = CHMSEARCH_SERVE_BROWSER_DIR;
constexpr int kScriptTimeoutSeconds = 60;

std::optional<fs::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder) / program;
    std::error_code error;
    if (!folder.empty() && fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// What is missing for the browser test, or empty when nothing is.
std::string MissingPrerequisite(const std::optional<fs::path>& node, const std::optional<fs::path>& chromium) {
  if (!chromium) return "chromium is not installed (tests/serve/browser/setup.sh installs it)";
  if (!node) return "node is not installed (tests/serve/browser/setup.sh installs it)";
  if (!fs::exists(kBrowserDir / "node_modules" / "playwright-core" / "package.json")) {
    return "tests/serve/browser/node_modules is missing (run tests/serve/browser/setup.sh)";
  }
  return {};
}

void RunBrowserScript(const std::string& mode, const fs::path& helpSet) {
  const std::optional<fs::path> node = FindOnPath("node");
  const std::optional<fs::path> chromium = FindOnPath("chromium");
  const std::string missing = MissingPrerequisite(node, chromium);
  // CI installs everything the test needs, so there a missing piece is a failure.
  const char* required = std::getenv("CHMSEARCH_REQUIRE_BROWSER_TEST");
  if (!missing.empty() && required != nullptr && *required != '\0') FAIL() << missing;
  if (!missing.empty()) GTEST_SKIP() << "browser test skipped: " << missing;

  serve_testing::RunningViewer viewer(helpSet);
  const testing_support::ProgramResult result = testing_support::RunProgram(
      node->string(), {(kBrowserDir / "viewer_test.mjs").string(), mode, viewer.Server().BaseUrl(), chromium->string()},
      kScriptTimeoutSeconds);
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
}

TEST(Browser, SearchOpenAResultAndFollowALinkIntoAMergedFile) {
  RunBrowserScript("sample", serve_testing::SampleHelpSet());
}

TEST(Browser, ScriptTitlesShowAsTextAndTopicScriptsStayInTheirSandbox) {
  RunBrowserScript("escaping", serve_testing::TrickyHelpSet());
}

}  // namespace

// The viewer in headless Chromium, driven by browser/viewer_test.mjs (Playwright).
// Skipped, saying why, on a machine without Chromium, Node.js or the Playwright
// package (browser/setup.sh installs them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBrowserDir = CHMSEARCH_VIEWER_BROWSER_DIR;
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
  if (!chromium) return "chromium is not installed (tests/viewer/browser/setup.sh installs it)";
  if (!node) return "node is not installed (tests/viewer/browser/setup.sh installs it)";
  if (!fs::exists(kBrowserDir / "node_modules" / "playwright-core" / "package.json")) {
    return "tests/viewer/browser/node_modules is missing (run tests/viewer/browser/setup.sh)";
  }
  return {};
}

// `extra`: a further argument for the script (a file it takes away and puts back).
void RunBrowserScript(const std::string& mode, const fs::path& helpSet, const std::string& extra = {}) {
  const std::optional<fs::path> node = FindOnPath("node");
  const std::optional<fs::path> chromium = FindOnPath("chromium");
  const std::string missing = MissingPrerequisite(node, chromium);
  // CI installs everything the test needs, so there a missing piece is a failure.
  const char* required = std::getenv("CHMSEARCH_REQUIRE_BROWSER_TEST");
  if (!missing.empty() && required != nullptr && *required != '\0') FAIL() << missing;
  if (!missing.empty()) GTEST_SKIP() << "browser test skipped: " << missing;

  serve_testing::RunningViewer viewer(helpSet);
  std::vector<std::string> arguments = {(kBrowserDir / "viewer_test.mjs").string(), mode,
                                        viewer.Server().OpeningUrl(), chromium->string()};
  if (!extra.empty()) arguments.push_back(extra);
  const testing_support::ProgramResult result =
      testing_support::RunProgram(node->string(), arguments, kScriptTimeoutSeconds);
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
}

TEST(Browser, TreeSearchAsYouTypeAddressHistoryAndNarrowWindow) {
  RunBrowserScript("sample", serve_testing::SampleHelpSet());
}

TEST(Browser, ScriptTitlesShowAsTextTopicScriptsStayInTheirSandboxExternalLinksOpenTabs) {
  RunBrowserScript("escaping", serve_testing::TrickyHelpSet());
}

TEST(Browser, AFileRemovedWhileServingIsNamedAndServedAgainWhenBack) {
  const testing_support::TempDir dir;
  for (const char* name : {"notes.chm", "editing.chm", "sharing.chm", "printing.chm"}) {
    fs::copy_file(serve_testing::SampleHelpSet().parent_path() / name, dir.path() / name);
  }
  RunBrowserScript("removal", dir.path() / "notes.chm", (dir.path() / "editing.chm").string());
}

TEST(Browser, CorpusSdkSetWholeTreeIndexFilterAndPagesOfResults) {
  const fs::path root = fs::path(CHMSEARCH_CORPUS_DIR) / "htmlhelp_sdk" / "htmlhelp.chm";
  if (!fs::exists(root)) GTEST_SKIP() << "corpus not present";
  RunBrowserScript("sdk", root);
}

}  // namespace

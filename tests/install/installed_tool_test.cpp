// The installed tool runs from the prefix alone, and its man page renders cleanly.
#include <gtest/gtest.h>

#include <string>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace {

using install_test::InstalledTree;

TEST(InstalledTool, PrintsTheTitleOfAHelpFile) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const auto result =
      testing_support::RunProgram((tree.binDir() / "chmsearch").string(), {"title", CHMSEARCH_SAMPLES_DIR "/notes.chm"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The whole output is compared, so a missing newline or an extra line on stdout fails too.
  EXPECT_EQ(result.out, "Lighthouse Notes Help\n");
}

TEST(InstalledManPage, RendersWithoutWarnings) {
  if (std::string(CHMSEARCH_MAN).empty()) GTEST_SKIP() << "man is not installed";
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const std::string page = (tree.manDir() / "man1" / "chmsearch.1").string();
  // -l takes the page as a local file instead of searching the manual path, and -E fixes the
  // output encoding whatever the locale.
  const auto result = testing_support::RunProgram(CHMSEARCH_MAN, {"--warnings", "-l", "-E", "UTF-8", page});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Formatter warnings go to stderr and need not change the exit status, so stderr must be empty
  // as well.
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("full-text search over Compiled HTML Help"), std::string::npos) << result.out;
}

}  // namespace

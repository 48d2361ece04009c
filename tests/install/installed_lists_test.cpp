// What the installed tree finds on its own: the synonym list installed under the
// prefix given to `cmake --install` (not the one given at configure time), for the
// tool and for a host of the library, and the Python binding beside the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace {

using install_test::InstalledTree;

const std::string kNotes = CHMSEARCH_SAMPLES_DIR "/notes.chm";

// "web page" is in no sample page; its synonym "html" is.
TEST(InstalledLists, TheToolFindsTheListInstalledUnderItsPrefix) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const std::string tool = (tree.binDir() / "chmsearch").string();
  const auto with = testing_support::RunProgram(tool, {"search", "--synonyms", kNotes, "web page"});
  EXPECT_EQ(with.exitStatus, 0) << with.err;
  EXPECT_NE(with.out.find("Exporting notes"), std::string::npos) << with.out;
  const auto without = testing_support::RunProgram(tool, {"search", kNotes, "web page"});
  EXPECT_EQ(without.exitStatus, 1) << without.out;
}

// python3 has no Resources folder beside it: the library's own installed list
// serves it, and `import chmsearch` finds the module and the library by themselves.
TEST(InstalledLists, ThePythonBindingImportsAndItsLibraryFindsTheList) {
  if (std::string(CHMSEARCH_PYTHON3).empty()) GTEST_SKIP() << "python3 is not installed";
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const std::string script =
      "import chmsearch\n"
      "with chmsearch.ChmSearch() as search:\n"
      "    search.open('" + kNotes + "')\n"
      "    print(chmsearch._library._name)\n"
      "    for hit in search.search('web page', chmsearch.Flags.SYNONYMS):\n"
      "        print(hit.topic_title)\n";
  std::vector<std::string> arguments = {"-u", "CHMSEARCH_LIBRARY", "-u", "LD_LIBRARY_PATH",
                                        "PYTHONDONTWRITEBYTECODE=1",
                                        "PYTHONPATH=" + (tree.prefix() / "lib/python3/dist-packages").string()};
  // python3 itself is not instrumented and keeps memory to the end.
  if (!std::string(CHMSEARCH_ASAN_RUNTIME).empty()) {
    arguments.push_back("LD_PRELOAD=" CHMSEARCH_ASAN_RUNTIME);
    arguments.push_back("ASAN_OPTIONS=detect_leaks=0");
  }
  arguments.insert(arguments.end(), {CHMSEARCH_PYTHON3, "-c", script});
  const auto result = testing_support::RunProgram("/usr/bin/env", arguments);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out.rfind(tree.libDir().string() + "/libchmsearch.so.", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("Exporting notes"), std::string::npos) << result.out;
}

}  // namespace

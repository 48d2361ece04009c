// The package files a host's build reads: chmsearch.pc for pkg-config and the CMake
// package. Both name the installed tree and nothing of the build tree or of the
// library's internals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/installed_tree.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using install_test::InstalledTree;

std::string TrimmedLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TEST(PkgConfigFile, DescribesTheInstalledTree) {
  if (std::string(CHMSEARCH_PKG_CONFIG).empty()) GTEST_SKIP() << "pkg-config is not installed";
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const std::string libDir = tree.libDir().string();
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } queries[] = {
      {{"--modversion"}, CHMSEARCH_VERSION},
      {{"--cflags"}, "-I" + tree.includeDir().string()},
      {{"--libs"}, "-L" + libDir + " -lchmsearch"},
      {{"--libs", "--static"}, "-L" + libDir + " -lchmsearch -lchm"},
      {{"--print-requires"}, ""},
      {{"--variable=libdir"}, libDir},
  };
  for (const auto& [arguments, expected] : queries) {
    std::vector<std::string> command = {"PKG_CONFIG_PATH=" + tree.pkgConfigDir().string(), CHMSEARCH_PKG_CONFIG};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back("chmsearch");
    const auto result = testing_support::RunProgram("/usr/bin/env", command);
    EXPECT_EQ(result.exitStatus, 0) << arguments[0] << ": " << result.err;
    EXPECT_EQ(TrimmedLine(result.out), expected) << arguments[0];
  }
  EXPECT_NE(testing_support::ReadWholeFile(tree.pkgConfigDir() / "chmsearch.pc").find("C++20"), std::string::npos);
}

// The shared library links its internals privately: a host gets the library and
// the installed include folder, and no trace of the static core, chmlib's headers
// or the build machine's folders.
TEST(CMakePackageFiles, ExportOnlyTheSharedLibraryAndTheInstalledHeaders) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  std::string exported;
  for (const fs::directory_entry& entry : fs::directory_iterator(tree.cmakePackageDir())) {
    exported += testing_support::ReadWholeFile(entry.path());
  }
  const std::string targets = testing_support::ReadWholeFile(tree.cmakePackageDir() / "chmsearchTargets.cmake");
  EXPECT_NE(targets.find("add_library(chmsearch::chmsearch SHARED IMPORTED)"), std::string::npos) << targets;
  EXPECT_NE(targets.find("INTERFACE_INCLUDE_DIRECTORIES \"${_IMPORT_PREFIX}/" CHMSEARCH_INSTALL_INCLUDEDIR "\""),
            std::string::npos)
      << targets;
  for (const std::string& leak : {std::string("chmsearch_core"), std::string("INTERFACE_LINK_LIBRARIES"),
                                  std::string(CHMSEARCH_BUILD_DIR), std::string(CHMSEARCH_SOURCE_DIR),
                                  tree.prefix().string()}) {
    EXPECT_EQ(exported.find(leak), std::string::npos) << "the package files mention " << leak;
  }
}

}  // namespace

// What `cmake --install` puts into a prefix: the library with its SONAME links, the
// public headers, the tool, its man page and synonym list, and the package files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using install_test::InstalledTree;

// The SONAME carries the major version alone and the real name the full version: major 1 and
// version 1.2.3 give libchmsearch.so.1 and libchmsearch.so.1.2.3.
const std::string kSoname = "libchmsearch.so." + std::to_string(CHMSEARCH_VERSION_MAJOR);
const std::string kRealName = "libchmsearch.so." CHMSEARCH_VERSION;

TEST(InstalledFiles, EveryFileLandsInItsGnuFolder) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const std::vector<fs::path> expected = {
      tree.libDir() / kRealName,
      tree.includeDir() / "chmsearch.h",
      tree.binDir() / "chmsearch",
      tree.manDir() / "man1" / "chmsearch.1",
      tree.dataDir() / "chmsearch" / "synonyms.xml",
      tree.pkgConfigDir() / "chmsearch.pc",
      tree.cmakePackageDir() / "chmsearchConfig.cmake",
      tree.cmakePackageDir() / "chmsearchConfigVersion.cmake",
      tree.cmakePackageDir() / "chmsearchTargets.cmake",
  };
  for (const fs::path& file : expected) {
    // symlink_status does not follow links, so a link standing in for the real library or a header
    // fails even when its target exists.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
  }
  const fs::perms tool = fs::status(tree.binDir() / "chmsearch").permissions();
  EXPECT_NE(tool & fs::perms::owner_exec, fs::perms::none);
}

TEST(InstalledFiles, LibraryCarriesItsSonameAndDevelopmentLink) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  // The loader looks for the SONAME, the link editor for the bare name.
  const struct {
    // The links form a chain: the bare name points to the SONAME, and the SONAME to the real file.
    std::string link;
    std::string target;
  } links[] = {{kSoname, kRealName}, {"libchmsearch.so", kSoname}};
  for (const auto& [link, target] : links) {
    const fs::path path = tree.libDir() / link;
    ASSERT_TRUE(fs::is_symlink(path)) << path;
    // read_symlink returns the stored text, so the target must be a plain file name; an absolute
    // path to the same file would fail.
    EXPECT_EQ(fs::read_symlink(path), fs::path(target)) << path;
  }
  if (std::string(CHMSEARCH_OBJDUMP).empty()) GTEST_SKIP() << "no objdump to read the SONAME with";
  const auto dump = testing_support::RunProgram(CHMSEARCH_OBJDUMP, {"-p", (tree.libDir() / kRealName).string()});
  ASSERT_EQ(dump.exitStatus, 0) << dump.err;
  // The closing newline pins the end of the name; without it libchmsearch.so.1 would also match
  // libchmsearch.so.12.
  EXPECT_NE(dump.out.find("SONAME               " + kSoname + "\n"), std::string::npos) << dump.out;
}

// Every public header of api/ is installed; the tool's implementation header is not.
TEST(InstalledFiles, PublicHeadersOnly) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  int publicHeaders = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(CHMSEARCH_API_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("chmsearch", 0) != 0 || entry.path().extension() != ".h") continue;
    const bool internal = name == "chmsearch_impl.h";
    // One comparison covers both cases: a public header must exist in the prefix, the internal one
    // must not.
    EXPECT_EQ(fs::exists(tree.includeDir() / name), !internal) << name;
    publicHeaders += internal ? 0 : 1;
  }
  // If the filter above matched no header, the loop would pass without checking anything.
  EXPECT_GE(publicHeaders, 1);
  // The reverse direction catches installed headers that have no counterpart in api/.
  for (const fs::directory_entry& entry : fs::directory_iterator(tree.includeDir())) {
    EXPECT_TRUE(fs::exists(fs::path(CHMSEARCH_API_DIR) / entry.path().filename()))
        << "installed header not from api/: " << entry.path();
  }
}

}  // namespace

// A viewer author's first minute: build a tiny host against the installed tree, once
// with CMake's find_package and once from a pkg-config command line, and search the
// sample help set with it. The host must load the installed library, not the one in
// the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using install_test::InstalledTree;
using testing_support::ProgramResult;
using testing_support::RunProgram;

const std::string kHostSource = CHMSEARCH_HOST_SOURCE_DIR "/search_host.cpp";
const std::string kSampleHelpSet = CHMSEARCH_SAMPLES_DIR "/notes.chm";
// "Page setup and margins" lives in printing.chm, which notes.chm reaches through
// sharing.chm: a hit proves the installed library follows merges as well.
const std::string kQuery = "margins";
const std::string kExpectedHit = "hit=Page setup and margins [Printing Notes]";

std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> out;
  for (std::string word; words >> word;) out.push_back(word);
  return out;
}

std::string Describe(const ProgramResult& result) { return result.out + result.err; }

// Runs the built host and checks it found the hit through the installed library.
void ExpectHostSearchesThroughInstalledTree(const fs::path& host, const InstalledTree& tree) {
  const ProgramResult run = RunProgram(host.string(), {kSampleHelpSet, kQuery});
  ASSERT_EQ(run.exitStatus, 0) << Describe(run);
  const std::string loadedLine = "library=" + (tree.libDir() / "libchmsearch.so.").string();
  EXPECT_TRUE(run.out.starts_with(loadedLine)) << "not served by the installed library:\n" << run.out;
  EXPECT_NE(run.out.find(kExpectedHit + "\n"), std::string::npos) << run.out;
}

// Configures the host project against the installed tree, asking for `version`.
ProgramResult ConfigureCMakeHost(const InstalledTree& tree, const fs::path& build, const std::string& version) {
  std::vector<std::string> arguments = {"-S", CHMSEARCH_HOST_SOURCE_DIR,
                                        "-B", build.string(),
                                        "-G", CHMSEARCH_CMAKE_GENERATOR,
                                        "-DCMAKE_CXX_COMPILER=" CHMSEARCH_CXX_COMPILER,
                                        "-DCMAKE_PREFIX_PATH=" + tree.prefix().string(),
                                        "-DCHMSEARCH_REQUIRED_VERSION=" + version};
  const std::string sanitize = CHMSEARCH_HOST_SANITIZE_FLAGS;
  if (!sanitize.empty()) {
    arguments.push_back("-DCMAKE_CXX_FLAGS=" + sanitize);
    arguments.push_back("-DCMAKE_EXE_LINKER_FLAGS=" + sanitize);
  }
  return RunProgram(CHMSEARCH_CMAKE_COMMAND, arguments, 60);
}

TEST(HostBuild, CMakeProjectFindsThePackageAndSearches) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const fs::path build = tree.Scratch("cmake-host");
  const ProgramResult configured =
      ConfigureCMakeHost(tree, build, std::to_string(CHMSEARCH_VERSION_MAJOR) + ".0");
  ASSERT_EQ(configured.exitStatus, 0) << Describe(configured);
  const ProgramResult built = RunProgram(CHMSEARCH_CMAKE_COMMAND, {"--build", build.string()}, 60);
  ASSERT_EQ(built.exitStatus, 0) << Describe(built);
  ExpectHostSearchesThroughInstalledTree(build / "search_host", tree);
}

// The version file accepts the same major version only.
TEST(HostBuild, CMakeProjectAskingForAnotherMajorVersionIsRefused) {
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const ProgramResult configured =
      ConfigureCMakeHost(tree, tree.Scratch("cmake-host-next"), std::to_string(CHMSEARCH_VERSION_MAJOR + 1) + ".0");
  EXPECT_NE(configured.exitStatus, 0) << Describe(configured);
  EXPECT_NE(configured.err.find("chmsearch"), std::string::npos) << Describe(configured);
}

TEST(HostBuild, PkgConfigCommandLineBuildsAHostThatSearches) {
  if (std::string(CHMSEARCH_PKG_CONFIG).empty()) GTEST_SKIP() << "pkg-config is not installed";
  const InstalledTree& tree = InstalledTree::Get();
  ASSERT_TRUE(tree.installed()) << tree.installLog();
  const std::string searchPath = "PKG_CONFIG_PATH=" + tree.pkgConfigDir().string();
  const ProgramResult flags =
      RunProgram("/usr/bin/env", {searchPath, CHMSEARCH_PKG_CONFIG, "--cflags", "--libs", "chmsearch"});
  ASSERT_EQ(flags.exitStatus, 0) << Describe(flags);
  const ProgramResult libDir =
      RunProgram("/usr/bin/env", {searchPath, CHMSEARCH_PKG_CONFIG, "--variable=libdir", "chmsearch"});
  ASSERT_EQ(libDir.exitStatus, 0) << Describe(libDir);

  const fs::path host = tree.Scratch("pkg-config-host") / "search_host";
  std::vector<std::string> compile = {"-std=c++20", kHostSource, "-o", host.string()};
  for (const std::string& word : SplitWords(CHMSEARCH_HOST_SANITIZE_FLAGS)) compile.push_back(word);
  for (const std::string& word : SplitWords(flags.out)) compile.push_back(word);
  // As a Makefile would: the loader finds the library where pkg-config says it is.
  compile.push_back("-Wl,-rpath," + SplitWords(libDir.out).at(0));
  const ProgramResult built = RunProgram(CHMSEARCH_CXX_COMPILER, compile, 60);
  ASSERT_EQ(built.exitStatus, 0) << Describe(built);
  ExpectHostSearchesThroughInstalledTree(host, tree);
}

}  // namespace

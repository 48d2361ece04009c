/*
 * Opens real directory entries in a temporary root through OpenPrivateDirectory and
 * OpenUserRuntimeDirectory and checks which of them are accepted. The kinds to refuse run as one
 * parameterised suite: each entry is built first, then opened directly and, in a second test,
 * offered as the fallback. The other tests cover creation, the default paths and the choice
 * between a session directory and the fallback. The verdict is read from IsValid() on the result
 * and the chosen place from its path.
 */
#include "platform/private_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lock/lock_test_support.h"
#include "support/temp_dir.h"

namespace {

using platform::OpenPrivateDirectory;
using platform::OpenUserRuntimeDirectory;

// Builds, inside `root`, a directory entry that must be refused, by kind.
enum class Refused {
  kSymlinkToPrivate,
  kDanglingSymlink,
  kGroupWritable,
  kOtherReadable,
  kRegularFile,
  kForeignOwner,
};

// Returns the path, or empty when this kind cannot be made here (a foreign owner
// needs the right to chown).
std::string MakeRefused(const std::filesystem::path& root, Refused kind) {
  const std::string path = (root / "candidate").string();
  const std::string target = (root / "target").string();
  switch (kind) {
    // The target is itself a 0700 directory, so the link is the only ground for refusing this
    // entry.
    case Refused::kSymlinkToPrivate:
      ::mkdir(target.c_str(), 0700);
      ::symlink(target.c_str(), path.c_str());
      break;
    case Refused::kDanglingSymlink:
      ::symlink(target.c_str(), path.c_str());
      break;
    // The umask filters the mode given to mkdir, so chmod sets the bits exactly: under a umask of
    // 022, mkdir with 0770 would give only 0750.
    case Refused::kGroupWritable:
      ::mkdir(path.c_str(), 0700);
      ::chmod(path.c_str(), 0770);
      break;
    // Only the read bit for others is added, so a check that looked at write bits alone would miss
    // this kind.
    case Refused::kOtherReadable:
      ::mkdir(path.c_str(), 0700);
      ::chmod(path.c_str(), 0704);
      break;
    case Refused::kRegularFile:
      std::ofstream(path).put('x');
      break;
    case Refused::kForeignOwner:
      ::mkdir(path.c_str(), 0700);
      // A group of -1 leaves the group as it is; only the owner changes. If chown is refused, the
      // empty result tells the caller to skip the case.
      if (::chown(path.c_str(), ::geteuid() + 4242, static_cast<gid_t>(-1)) != 0) return {};
      break;
  }
  return path;
}

class RefusedDirectoryTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedDirectoryTest, IsRefusedWithOrWithoutCreation) {
  testing_support::TempDir root;
  const std::string path = MakeRefused(root.path(), GetParam());
  if (path.empty()) GTEST_SKIP() << "cannot give a directory to another user here";
  // The creating call comes first: had it repaired or replaced the entry, the second call would
  // find a valid directory and fail the test.
  EXPECT_FALSE(OpenPrivateDirectory(path, true).IsValid());
  EXPECT_FALSE(OpenPrivateDirectory(path, false).IsValid());
}

TEST_P(RefusedDirectoryTest, AsFallbackLeavesNoDirectory) {
  testing_support::TempDir root;
  const std::string path = MakeRefused(root.path(), GetParam());
  if (path.empty()) GTEST_SKIP() << "cannot give a directory to another user here";
  // The empty session path leaves the refused entry as the only candidate.
  const platform::PrivateDirectory chosen = OpenUserRuntimeDirectory("", path);
  EXPECT_FALSE(chosen.IsValid());
  EXPECT_TRUE(chosen.path.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedDirectoryTest,
                         testing::Values(Refused::kSymlinkToPrivate, Refused::kDanglingSymlink,
                                         Refused::kGroupWritable, Refused::kOtherReadable,
                                         Refused::kRegularFile, Refused::kForeignOwner));

TEST(PrivateDirectoryTest, MissingDirectoryIsMadeWithOwnerOnlyAccess) {
  testing_support::TempDir root;
  const std::string path = (root.path() / "made").string();
  // With the umask cleared, the final mode is due to OpenPrivateDirectory alone. The umask belongs
  // to the whole process, so it is restored before the ASSERT, which could leave the test early.
  const mode_t previousMask = ::umask(0);
  const platform::PrivateDirectory made = OpenPrivateDirectory(path, true);
  ::umask(previousMask);
  ASSERT_TRUE(made.IsValid());
  EXPECT_EQ(made.path, path);
  EXPECT_EQ(lock_test::PermissionBits(path), 0700u);
}

TEST(PrivateDirectoryTest, MissingDirectoryIsNotMadeWhenNotAsked) {
  testing_support::TempDir root;
  const std::string path = (root.path() / "absent").string();
  EXPECT_FALSE(OpenPrivateDirectory(path, false).IsValid());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PrivateDirectoryTest, ExistingPrivateDirectoryIsAccepted) {
  testing_support::TempDir root;  // mkdtemp makes it 0700
  EXPECT_TRUE(OpenPrivateDirectory(root.path().string(), false).IsValid());
}

TEST(PrivateDirectoryTest, FallbackIsNamedAfterTheUser) {
  EXPECT_EQ(platform::FallbackRuntimeDirectoryPath(),
            "/tmp/chmsearch-" + std::to_string(::geteuid()));
}

TEST(PrivateDirectoryTest, SessionDirectoryIsTheUsersRunDirectory) {
  EXPECT_EQ(platform::SessionRuntimeDirectoryPath(), "/run/user/" + std::to_string(::geteuid()));
}

// Which directory is chosen for each state of the session directory.
TEST(PrivateDirectoryTest, SessionDirectoryIsUsedOnlyWhenItPassesTheChecks) {
  testing_support::TempDir root;
  const std::string session = (root.path() / "session").string();
  const std::string groupWritable = (root.path() / "shared").string();
  const std::string link = (root.path() / "link").string();
  const std::string missing = (root.path() / "missing").string();
  // Not created here: the first case has to make it, and the later ones find it already there.
  const std::string fallback = (root.path() / "fallback").string();
  ::mkdir(session.c_str(), 0700);
  ::mkdir(groupWritable.c_str(), 0700);
  ::chmod(groupWritable.c_str(), 0770);
  ::symlink(session.c_str(), link.c_str());

  struct Case {
    std::string sessionPath;
    std::string expected;
  };
  // The link leads to `session`, which is accepted under its own path, so that row differs only in
  // being a link.
  const Case cases[] = {
      {"", fallback},
      {session, session},
      {groupWritable, fallback},
      {link, fallback},
      {missing, fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessionPath);
    const platform::PrivateDirectory chosen = OpenUserRuntimeDirectory(c.sessionPath, fallback);
    EXPECT_TRUE(chosen.IsValid());
    EXPECT_EQ(chosen.path, c.expected);
  }
  // A session directory that does not exist is passed over, not created.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace

// A container check is skipped within a search only while the file stays the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "chm/checked_containers.h"
#include "support/temp_dir.h"

namespace {

TEST(CheckedContainers, RemembersAFileOnlyWhileItIsUnchanged) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("a.chm", "first").string();
  const std::string other = dir.Write("b.chm", "first").string();
  CheckedContainers checked;
  EXPECT_FALSE(checked.Contains(path));
  checked.Add(path);
  EXPECT_TRUE(checked.Contains(path));
  EXPECT_FALSE(checked.Contains(other));

  dir.Write("a.chm", "changed and longer");
  EXPECT_FALSE(checked.Contains(path));

  checked.Add(path);
  std::filesystem::remove(path);
  dir.Write("b.chm", "other");
  std::filesystem::rename(other, path);  // another file under the same name
  EXPECT_FALSE(checked.Contains(path));
  EXPECT_FALSE(checked.Contains(dir.path().string() + "/missing.chm"));
}

}  // namespace

// A second open of the file another CHMFile has open reads that very file, and only
// while it is the version that was checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class OpenSameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::FixtureChm chm = testing_support::SimpleChm("first");
    chm.title = "The first file";
    path = testing_support::CompileChm(dir.path(), chm);
    ASSERT_TRUE(first.Open(platform::Utf8ToUtf16(path.string())));
  }

  testing_support::TempDir dir;
  fs::path path;
  CHMFile first;
};

TEST_F(OpenSameFileTest, ReadsTheFileTheOtherHasOpen) {
  CHMFile second;
  ASSERT_TRUE(second.OpenSameFile(first));
  EXPECT_EQ(second.GetTitle(), u"The first file");
  EXPECT_EQ(second.GetChmPath(), first.GetChmPath());
  chmUnitInfo unit{};
  ASSERT_TRUE(second.ResolveObject(std::string("/first_intro.htm"), unit));
  EXPECT_EQ(second.RetrieveBytes(unit, 0, unit.length), first.RetrieveBytes(unit, 0, unit.length));
}

TEST_F(OpenSameFileTest, RefusesTheFileOnceAnotherTookItsName) {
  // Unlinking the old file changes its status-change time: it is no longer the
  // version checked.
  testing_support::FixtureChm other = testing_support::SimpleChm("other");
  const fs::path otherPath = testing_support::CompileChm(dir.path(), other);
  fs::rename(otherPath, path);
  CHMFile second;
  EXPECT_FALSE(second.OpenSameFile(first));
}

TEST_F(OpenSameFileTest, RefusesAFileRewrittenSinceItWasCheckedAndAClosedOne) {
  {
    // Written in place: the same inode, a new status-change time.
    std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(0, std::ios::end);
    bytes.put('\0');
  }
  CHMFile second;
  EXPECT_FALSE(second.OpenSameFile(first));
  EXPECT_FALSE(second.IsOpen());
  CHMFile closed;
  EXPECT_FALSE(second.OpenSameFile(closed));
}

}  // namespace

// A container check is skipped only while the file stays the same, and a file cut
// short is read only as far as its compressed frames are whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "chm/checked_containers.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

platform::FileIdentity IdentityOf(const std::string& path) {
  platform::FileIdentity identity;
  EXPECT_TRUE(platform::IdentityOfPath(path, identity)) << path;
  return identity;
}

TEST(CheckedContainers, RemembersAFileOnlyWhileItIsUnchanged) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("a.chm", "first").string();
  const std::string other = dir.Write("b.chm", "first").string();
  CheckedContainers checked;
  ChmContainerFacts facts;
  facts.readableCompressedBytes = 1234;
  ChmContainerFacts found;
  EXPECT_FALSE(checked.Contains(IdentityOf(path), found));
  checked.Add(IdentityOf(path), facts);
  ASSERT_TRUE(checked.Contains(IdentityOf(path), found));
  EXPECT_EQ(found.readableCompressedBytes, 1234u);
  EXPECT_FALSE(checked.Contains(IdentityOf(other), found));

  dir.Write("a.chm", "changed and longer");
  EXPECT_FALSE(checked.Contains(IdentityOf(path), found));

  checked.Add(IdentityOf(path), facts);
  std::filesystem::remove(path);
  dir.Write("b.chm", "other");
  std::filesystem::rename(other, path);  // another file under the same name
  EXPECT_FALSE(checked.Contains(IdentityOf(path), found));
}

// The status-change time moves in steps of the kernel's clock tick; waiting past one
// makes the rewrite below land on a later one.
void WaitForTheNextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Rewrites `path` in place with `bytes` and gives it back its old modification time,
// as `touch -r` would.
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(CheckedContainers, AFileRewrittenInPlaceWithItsTimesPutBackIsCheckedAgain) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("a.chm", "first").string();
  const platform::FileIdentity checkedState = IdentityOf(path);
  CheckedContainers checked;
  checked.Add(checkedState, ChmContainerFacts());
  WaitForTheNextTick();
  RewriteKeepingTimes(path, "other");
  const platform::FileIdentity now = IdentityOf(path);
  EXPECT_EQ(now.inode, checkedState.inode);
  EXPECT_EQ(now.size, checkedState.size);
  EXPECT_EQ(now.modifiedNanoseconds, checkedState.modifiedNanoseconds);
  ChmContainerFacts found;
  EXPECT_FALSE(checked.Contains(now, found));
}

// A viewer keeps its checks for its whole run. A help file it has served, rewritten
// in place with a file that makes chmlib divide by zero on open, of the same size and
// with the old modification time, must be checked again and refused.
TEST(CheckedContainers, AHostileFileSlippedInUnderAKeptCheckIsRefused) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm;
  chm.name = "kept";
  chm.topics.push_back({"a.htm", "Topic", "\n<p>A page about printers.</p>\n"});
  const std::string path = testing_support::CompileChm(dir.path(), chm).string();
  std::string hostile = testing_support::ReadWholeFile(CHMSEARCH_SOURCE_DIR "/fuzz/regressions/chm_file/chmlib-open-divide-by-zero-fc18223e");
  const std::string good = testing_support::ReadWholeFile(path);
  hostile.resize(good.size(), '\0');
  ASSERT_TRUE(FindChmContainerDamage(dir.Write("hostile.chm", hostile).string()));

  CheckedContainers checked;
  {
    CHMFile file;
    ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(path), &checked));
  }
  WaitForTheNextTick();
  RewriteKeepingTimes(path, hostile);
  CHMFile file;
  EXPECT_FALSE(file.Open(platform::Utf8ToUtf16(path), &checked));
}

// chmlib does not notice a compressed frame cut off by the end of the file and
// decompresses whatever its buffer held: with the last byte of a small help file cut,
// thousands of bytes of uninitialised memory come back (valgrind shows them). Such
// bytes must never reach a caller.
TEST(ReadableCompressedBytes, FileCutInsideItsCompressedDataReadsOnlyWholeFrames) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm;
  chm.name = "cut";
  for (int i = 0; i < 3; ++i) {
    chm.topics.push_back({"t" + std::to_string(i) + ".htm", "Topic " + std::to_string(i),
                          "\n<p>A short page about topic number " + std::to_string(i) + ".</p>\n"});
  }
  const auto whole = testing_support::CompileChm(dir.path(), chm);
  ChmContainerFacts facts;
  ASSERT_FALSE(FindChmContainerDamage(whole.string(), &facts));
  EXPECT_EQ(facts.readableCompressedBytes, UINT64_MAX);

  const std::string bytes = testing_support::ReadWholeFile(whole);
  const auto cut = dir.Write("cut-short.chm", bytes.substr(0, bytes.size() - 1)).string();
  ASSERT_FALSE(FindChmContainerDamage(cut, &facts));
  EXPECT_LT(facts.readableCompressedBytes, UINT64_MAX);

  // Every page reads back either as in the whole file or not at all.
  CHMFile intact;
  CHMFile damaged;
  ASSERT_TRUE(intact.Open(platform::Utf8ToUtf16(whole.string())));
  ASSERT_TRUE(damaged.Open(platform::Utf8ToUtf16(cut)));
  std::vector<std::string> files = {"/#TOPICS", "/#STRINGS", "/#URLTBL", "/#URLSTR", "/$FIftiMain", "/cut.hhc"};
  for (const auto& topic : chm.topics) files.push_back("/" + topic.file);
  int filesCut = 0;
  for (const std::string& name : files) {
    chmUnitInfo a{};
    chmUnitInfo b{};
    if (!intact.ResolveObject(name, a)) continue;
    ASSERT_TRUE(damaged.ResolveObject(name, b));
    const std::string expected = intact.RetrieveBytes(a, 0, a.length);
    const std::string got = damaged.RetrieveBytes(b, 0, b.length);
    EXPECT_EQ(got, expected.substr(0, got.size())) << name;
    filesCut += got.size() < expected.size();
  }
  EXPECT_GT(filesCut, 0);
}

}  // namespace

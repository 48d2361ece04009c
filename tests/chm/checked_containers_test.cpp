// A container check is skipped within a search only while the file stays the same,
// and a file cut short is read only as far as its compressed frames are whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chm/checked_containers.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

TEST(CheckedContainers, RemembersAFileOnlyWhileItIsUnchanged) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("a.chm", "first").string();
  const std::string other = dir.Write("b.chm", "first").string();
  CheckedContainers checked;
  ChmContainerFacts facts;
  facts.readableCompressedBytes = 1234;
  ChmContainerFacts found;
  EXPECT_FALSE(checked.Contains(path, found));
  checked.Add(path, facts);
  ASSERT_TRUE(checked.Contains(path, found));
  EXPECT_EQ(found.readableCompressedBytes, 1234u);
  EXPECT_FALSE(checked.Contains(other, found));

  dir.Write("a.chm", "changed and longer");
  EXPECT_FALSE(checked.Contains(path, found));

  checked.Add(path, facts);
  std::filesystem::remove(path);
  dir.Write("b.chm", "other");
  std::filesystem::rename(other, path);  // another file under the same name
  EXPECT_FALSE(checked.Contains(path, found));
  EXPECT_FALSE(checked.Contains(dir.path().string() + "/missing.chm", found));
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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

  const std::string bytes = Slurp(whole);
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

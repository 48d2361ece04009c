// Own indexes kept between runs: found again for the same version of a file, never
// for another, rebuilt when the kept file is damaged, and the folder held to its
// bound; the tool works without a usable folder and when two runs build at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chmfile.h"
#include "engine/own_index_build.h"
#include "engine/own_index_cache.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/rebuilt_chm.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Utf8ToUtf16;

// A help file without a built-in index, which is searched through an own one.
fs::path WithoutBuiltInIndex(const fs::path& folder, const std::string& name, const std::string& word) {
  // The word stands in a.htm only, which is why the tool tests look for that name in the output.
  testing_support::FixtureChm chm;
  chm.name = name;
  chm.topics = {{"a.htm", "First", "<p>" + word + " stands here</p>"}, {"b.htm", "Second", "<p>another page</p>"}};
  // Compiled in a folder of its own, because the compiled file and the one written below would
  // otherwise share the name and the place.
  const fs::path compiled = testing_support::CompileChm(folder / ("src-" + name), chm);
  testing_support::ChmWriter writer = testing_support::RebuildWithWriter(compiled);
  writer.RemoveFile("/$FIftiMain");
  const fs::path path = folder / (name + ".chm");
  writer.WriteTo(path);
  return path;
}

OwnIndex Built(const fs::path& chm) {
  CHMFile file;
  EXPECT_TRUE(file.Open(Utf8ToUtf16(chm.string())));
  // Built from the file alone, with no cache involved, so a test decides itself what is stored and
  // when.
  std::optional<OwnIndex> index = BuildOwnIndex(file);
  EXPECT_TRUE(index.has_value());
  return std::move(*index);
}

// Reads the identity from disk at each call. After a file has been touched or rewritten the result
// differs, so a test that needs the earlier identity must keep it beforehand.
platform::FileIdentity IdentityOf(const fs::path& path) {
  platform::FileIdentity identity;
  EXPECT_TRUE(platform::IdentityOfPath(path.string(), identity));
  return identity;
}

std::string ReadFile(const fs::path& path) { return testing_support::ReadWholeFile(path); }
void WriteFile(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes can be read back from
  // the next line on.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(OwnIndexCache, FindsTheSameVersionAgainAndNoOther) {
  testing_support::TempDir dir;
  const fs::path chm = WithoutBuiltInIndex(dir.path(), "kept", "marmalade");
  const OwnIndexCache cache((dir.path() / "cache").string(), OwnIndexCache::kDefaultMaxBytes);
  ASSERT_TRUE(cache.IsUsable()) << cache.Problem();
  // The mask leaves only the nine read, write and execute bits to compare. The folder must be open
  // to its owner alone (0700), and the kept file below readable and writable by its owner alone
  // (0600).
  EXPECT_EQ(fs::status(dir.path() / "cache").permissions() & fs::perms::all, fs::perms::owner_all);
  const OwnIndex index = Built(chm);
  ASSERT_TRUE(cache.Store(index));
  const fs::path kept = dir.path() / "cache" / OwnIndexCache::FileNameOf(IdentityOf(chm));
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  const std::optional<OwnIndex> found = cache.Find(IdentityOf(chm));
  ASSERT_TRUE(found.has_value());
  // This form of std::equal takes both ends, so indexes of different length count as unequal
  // instead of being read past the end.
  EXPECT_TRUE(std::equal(found->Serialized().begin(), found->Serialized().end(), index.Serialized().begin(),
                         index.Serialized().end()));

  // A touch, or the same bytes written again, make another version of the file.
  const platform::FileIdentity before = IdentityOf(chm);
  ::usleep(10000);
  // The pause above lets the clock move on. A new time equal to the old one could leave the
  // identity as it was.
  fs::last_write_time(chm, fs::file_time_type::clock::now());
  EXPECT_FALSE(cache.Find(IdentityOf(chm)).has_value());
  const std::string bytes = ReadFile(chm);
  WriteFile(chm, bytes);
  // The bytes are the same as before, so this shows that a version is told by the file's identity
  // and not by its content.
  EXPECT_NE(IdentityOf(chm), before);
  EXPECT_FALSE(cache.Find(IdentityOf(chm)).has_value());
}

TEST(OwnIndexCache, ADamagedOrForeignFileIsNoIndexAndIsRemoved) {
  testing_support::TempDir dir;
  const fs::path chm = WithoutBuiltInIndex(dir.path(), "damaged", "quince");
  const OwnIndexCache cache((dir.path() / "cache").string(), OwnIndexCache::kDefaultMaxBytes);
  const OwnIndex index = Built(chm);
  // Nothing goes through Store in this test. The bytes are written straight under the name that
  // Find looks up.
  const fs::path kept = dir.path() / "cache" / OwnIndexCache::FileNameOf(IdentityOf(chm));
  const std::string sound(reinterpret_cast<const char*>(index.Serialized().data()), index.Serialized().size());
  std::string flipped = sound;
  // Flips one bit in the middle and keeps the length, so a check of the size alone would not
  // notice.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  std::string otherVersion = sound;
  // This changes something only while a sound index does not hold 9 at this offset. If it did, the
  // bytes would stay sound and Find would succeed.
  otherVersion[8] = 9;
  const std::vector<std::pair<const char*, std::string>> damage = {
      {"cut short", sound.substr(0, sound.size() - 3)},
      {"a byte flipped", flipped},
      {"another format version", otherVersion},
      {"not ours", "#!/bin/sh\necho hello\n"},
      {"empty", ""},
  };
  // Each round writes the file again, since the Find of the round before must have removed it.
  for (const auto& [what, bytes] : damage) {
    WriteFile(kept, bytes);
    EXPECT_FALSE(cache.Find(IdentityOf(chm)).has_value()) << what;
    EXPECT_FALSE(fs::exists(kept)) << what;
  }
  // Another file's index under this one's name is not taken for it either.
  const fs::path other = WithoutBuiltInIndex(dir.path(), "other", "medlar");
  // This index is sound in itself, so it can only be refused because it belongs to another file.
  const OwnIndex foreign = Built(other);
  WriteFile(kept, std::string(reinterpret_cast<const char*>(foreign.Serialized().data()), foreign.Serialized().size()));
  EXPECT_FALSE(cache.Find(IdentityOf(chm)).has_value());
}

TEST(OwnIndexCache, TheLeastRecentlyUsedGoFirstBeyondTheBound) {
  testing_support::TempDir dir;
  std::vector<fs::path> files;
  for (const char* name : {"one", "two", "three"}) files.push_back(WithoutBuiltInIndex(dir.path(), name, name));
  // One size stands for all three, as the files differ in a single short word. If it were 1000
  // bytes the bound would be 2500, enough for two indexes (2000) but not for three (3000).
  const size_t size = Built(files[0]).Serialized().size();
  // Room for two of the three.
  const OwnIndexCache cache((dir.path() / "cache").string(), 2 * size + size / 2);
  ASSERT_TRUE(cache.Store(Built(files[0])));
  ::usleep(20000);
  ASSERT_TRUE(cache.Store(Built(files[1])));
  ::usleep(20000);
  ASSERT_TRUE(cache.Find(IdentityOf(files[0])).has_value());  // used again: now the most recent
  ::usleep(20000);
  // By now the order of use is "two", then "one", so making room for "three" must drop "two". Had
  // Find not counted as a use, "one" would have gone instead. The pauses keep the times of use
  // apart.
  ASSERT_TRUE(cache.Store(Built(files[2])));
  EXPECT_TRUE(cache.Find(IdentityOf(files[0])).has_value());
  EXPECT_FALSE(cache.Find(IdentityOf(files[1])).has_value());
  EXPECT_TRUE(cache.Find(IdentityOf(files[2])).has_value());
}

TEST(OwnIndexCache, SizeBoundFromTheEnvironment) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  };
  // A unit letter multiplies by a power of 1024, in either case: "2k" is 2 * 1024 = 2048 and
  // "300M" is 300 * 1048576. "5MB" is refused because of what follows the unit, not read as 5M.
  const Case cases[] = {{"65536", 65536}, {"300M", uint64_t{300} << 20}, {"1G", uint64_t{1} << 30},
                        {"2k", 2048},     {"lots", std::nullopt},      {"5MB", std::nullopt}};
  for (const Case& c : cases) {
    ::setenv("CHMSEARCH_CACHE_SIZE", c.text, 1);
    EXPECT_EQ(CacheSizeFromEnvironment(), c.bytes) << c.text;
  }
  ::unsetenv("CHMSEARCH_CACHE_SIZE");
}

TEST(OwnIndexCacheTool, WithoutAUsableFolderTheSearchStillAnswers) {
  testing_support::TempDir dir;
  const fs::path chm = WithoutBuiltInIndex(dir.path(), "nofolder", "gooseberry");
  // A file where the cache folder would be.
  WriteFile(dir.path() / "blocked", "x");
  // Copied into a string because setenv may invalidate what getenv returned. An empty value and an
  // unset one look alike here, and both end up unset.
  const std::string saved = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  ::setenv("XDG_CACHE_HOME", (dir.path() / "blocked").c_str(), 1);
  // The tool inherits the changed variable. It has ended when this returns, so the old value is
  // put back before any check.
  const auto result = testing_support::RunProgram(CHMSEARCH_TOOL, {"search", chm.string(), "gooseberry"});
  if (saved.empty()) ::unsetenv("XDG_CACHE_HOME");
  else ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("a.htm"), std::string::npos) << result.out;
  const size_t note = result.err.find("kept for this run only");
  EXPECT_NE(note, std::string::npos) << result.err;
  // The note must come once only, so the search goes on one character after the first match.
  EXPECT_EQ(result.err.find("kept for this run only", note + 1), std::string::npos) << result.err;
}

TEST(OwnIndexCacheTool, TwoRunsBuildingAtOnceBothAnswer) {
  testing_support::TempDir dir;
  const fs::path chm = WithoutBuiltInIndex(dir.path(), "together", "damson");
  const std::string saved = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  ::setenv("XDG_CACHE_HOME", (dir.path() / "xdg").c_str(), 1);
  std::vector<pid_t> children;
  for (int i = 0; i < 4; ++i) {
    // RunProgram returns only when the tool has ended, so each run gets a forked child of its own
    // to overlap with the others.
    const pid_t child = fork();
    if (child == 0) {
      const auto result = testing_support::RunProgram(CHMSEARCH_TOOL, {"search", chm.string(), "damson"});
      // The verdict travels in the exit status, as a failed expectation in the child would not
      // reach the parent. _exit also skips the child's copies of the test's objects, such as the
      // TempDir the other runs still use.
      _exit(result.exitStatus == 0 && result.out.find("a.htm") != std::string::npos ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    // All children must have ended before the folder is listed below, or a file still being
    // written could be counted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  if (saved.empty()) ::unsetenv("XDG_CACHE_HOME");
  else ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  // One index, and no half-written file left behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path() / "xdg" / "chmsearch")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{OwnIndexCache::FileNameOf(IdentityOf(chm))});
}

}  // namespace

namespace {

TEST(OwnIndexCacheTool, IndexBuildsAheadAndSaysWhichIndexEachFileUses) {
  testing_support::TempDir dir;
  const fs::path missing = WithoutBuiltInIndex(dir.path(), "ahead", "rhubarb");
  testing_support::FixtureChm sound;
  sound.name = "sound";
  sound.topics = {{"a.htm", "Alpha", "<p>sorrel grows tall in the garden</p>"}};
  const fs::path compiled = testing_support::CompileChm(dir.path(), sound);
  const std::string saved = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  ::setenv("XDG_CACHE_HOME", (dir.path() / "xdg").c_str(), 1);
  // The order matters, as the runs share one cache folder: the first builds the index, and the
  // second must find it there.
  const auto first = testing_support::RunProgram(CHMSEARCH_TOOL, {"index", missing.string(), compiled.string()});
  const auto second = testing_support::RunProgram(CHMSEARCH_TOOL, {"index", missing.string()});
  const auto forced = testing_support::RunProgram(CHMSEARCH_TOOL, {"index", "--force-own", compiled.string()});
  const auto search = testing_support::RunProgram(CHMSEARCH_TOOL, {"info", "--json", missing.string()});
  if (saved.empty()) ::unsetenv("XDG_CACHE_HOME");
  else ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  EXPECT_EQ(first.exitStatus, 0) << first.err;
  // The count is one above the topics the fixture lists: 3 for the two pages here, 2 for the
  // single page of sound.chm below.
  EXPECT_NE(first.out.find("ahead.chm: own index (missing), 3 topics, built in"), std::string::npos) << first.out;
  // The newline is part of the check: for a file that keeps its built-in index, nothing follows
  // the note.
  EXPECT_NE(first.out.find("sound.chm: built-in index (sound)\n"), std::string::npos) << first.out;
  EXPECT_NE(second.out.find("ahead.chm: own index (missing), 3 topics, kept from before"), std::string::npos)
      << second.out;
  EXPECT_NE(forced.out.find("sound.chm: own index (asked for), 2 topics, built in"), std::string::npos) << forced.out;
  EXPECT_NE(search.out.find("\"fullTextIndex\": \"own\""), std::string::npos) << search.out;
  EXPECT_NE(search.out.find("\"fullTextIndexNote\": \"missing\""), std::string::npos) << search.out;
}

}  // namespace

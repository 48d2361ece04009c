// A compressed stream that is damaged, not merely of a kind our decoder does not
// take, is read as far as it is sound: the same bytes on every read, and none made
// up from memory a fallback decoder never filled.
#include <gtest/gtest.h>

#include <chm_lib.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chm/chm_compression_check.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/help_set_builder.h"
#include "support/rebuilt_chm.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kWindowsPerResetAt = 0x14;

// Pages of words that hardly repeat, so the stream runs over many frames and many
// reset points.
testing_support::FixtureChm ManyFrames() {
  testing_support::FixtureChm chm;
  chm.name = "frames";
  std::mt19937 random(11);
  for (int topic = 0; topic < 40; ++topic) {
    std::string body = "<p>";
    for (int i = 0; i < 1500; ++i) body += "w" + std::to_string(random() % 100000) + " ";
    chm.topics.push_back({"p" + std::to_string(topic) + ".htm", "Page " + std::to_string(topic), body + "</p>\n"});
  }
  return chm;
}

std::vector<chmUnitInfo> CompressedUnits(const fs::path& chm) {
  chmFile* handle = chm_open(chm.c_str());
  if (handle == nullptr) return {};
  std::vector<chmUnitInfo> units = testing_support::CompressedUnits(handle);
  chm_close(handle);
  return units;
}

std::vector<std::string> ReadEvery(const fs::path& chm, const std::vector<chmUnitInfo>& units) {
  CHMFile file;
  EXPECT_TRUE(file.Open(platform::Utf8ToUtf16(chm.string())));
  std::vector<std::string> objects;
  for (const chmUnitInfo& unit : units) objects.push_back(file.RetrieveBytes(unit, 0, unit.length));
  return objects;
}

TEST(DamagedStream, ReadsAsFarAsSoundAndTheSameEveryTime) {
  testing_support::TempDir dir;
  const fs::path compiled = testing_support::CompileChm(dir.path(), ManyFrames());
  // Resets half as often as the stream really does: the frame after each real reset
  // point no longer decodes.
  testing_support::ChmWriter writer = testing_support::RebuildWithWriter(compiled);
  std::string control = writer.BytesOf(kControlDataName);
  ASSERT_GE(control.size(), kWindowsPerResetAt + 4);
  const uint32_t windowsPerReset = static_cast<uint8_t>(control[kWindowsPerResetAt]);
  testing_support::PutU32At(control, kWindowsPerResetAt, 2 * windowsPerReset);
  writer.AddFile(kControlDataName, control);
  const fs::path damaged = dir.path() / "damaged.chm";
  writer.WriteTo(damaged);

  const std::vector<chmUnitInfo> units = CompressedUnits(damaged);
  ASSERT_FALSE(units.empty());
  const std::vector<std::string> first = ReadEvery(damaged, units);
  const std::vector<std::string> second = ReadEvery(damaged, units);
  const std::vector<std::string> intact = ReadEvery(compiled, units);
  size_t shortened = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    // Compared as a whole: a failure names the file rather than printing its bytes.
    EXPECT_TRUE(first[i] == second[i]) << units[i].path << " read differently";
    EXPECT_LE(first[i].size(), units[i].length) << units[i].path;
    if (first[i].size() < units[i].length) ++shortened;
  }
  // The damage is seen, and the first frames, before any reset went missing, read
  // as compiled.
  EXPECT_GT(shortened, 0u);
  size_t earliest = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i].start < units[earliest].start) earliest = i;
  }
  EXPECT_TRUE(first[earliest] == intact[earliest]) << units[earliest].path << " differs from the compiled file";
}

}  // namespace

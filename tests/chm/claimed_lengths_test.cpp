// Lengths a file claims for its internal files are only claims: a directory entry
// that says its file runs just past the end of the help file, or 4 GiB, or 2^57
// bytes, must cost no more memory than the bytes really there. Each such file is
// opened, searched (summaries read its pages), listed and titled by the tool, which
// must exit normally within seconds and small; a page is read in process as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "chm/chm_compression_check.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/rebuilt_chm.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory and quarantine come on top.
constexpr long kMostMemoryKb = 400 * 1024;
#else
constexpr long kMostMemoryKb = 100 * 1024;
#endif
constexpr int kMostSeconds = 10;

testing_support::FixtureChm Pages() {
  testing_support::FixtureChm chm;
  chm.name = "claims";
  chm.title = "Claims Help";
  for (int topic = 0; topic < 12; ++topic) {
    std::string body = "<p>";
    for (int i = 0; i < 200; ++i) body += "margin" + std::to_string((topic * 200 + i) % 997) + " ";
    if (topic == 3) body += " printer ";
    chm.topics.push_back({"t" + std::to_string(topic) + ".htm", "Topic " + std::to_string(topic), body + "</p>\n"});
  }
  return chm;
}

struct Claim {
  const char* name;
  std::string path;  // the internal file whose entry claims more
  enum class Length { kJustPastTheFile, k4GiB, k2To57 } length;
};

std::string Describe(const Claim& claim) {
  static const char* const kLengths[] = {"just past the file", "2^32 bytes", "2^57 bytes"};
  return std::string(claim.name) + " claims " + kLengths[static_cast<int>(claim.length)];
}

void PrintTo(const Claim& claim, std::ostream* out) { *out << Describe(claim); }

std::vector<Claim> Claims() {
  std::vector<Claim> claims;
  const std::vector<std::pair<const char*, std::string>> entries = {
      {"the reset table", kResetTableName},
      {"the control data", kControlDataName},
      {"the compressed stream (section 0)", kContentName},
      {"a page (compressed section)", "/t3.htm"},
      {"the full-text index (compressed section)", "/$FIftiMain"},
  };
  for (const auto& [name, path] : entries) {
    for (const auto length : {Claim::Length::kJustPastTheFile, Claim::Length::k4GiB, Claim::Length::k2To57}) {
      claims.push_back({name, path, length});
    }
  }
  return claims;
}

class ClaimedLengthsTest : public testing::TestWithParam<Claim> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    compiled_ = new fs::path(testing_support::CompileChm(dir_->path(), Pages()));
  }
  static void TearDownTestSuite() {
    delete compiled_;
    delete dir_;
  }

  // The fixture with the claim made; the rest as the compiler wrote it.
  fs::path WriteClaiming(const Claim& claim) const {
    testing_support::ChmWriter writer = testing_support::RebuildWithWriter(*compiled_);
    const uint64_t fileSize = writer.Build().size();
    uint64_t length = 0;
    switch (claim.length) {
      case Claim::Length::kJustPastTheFile: length = fileSize + 1; break;
      case Claim::Length::k4GiB: length = uint64_t{1} << 32; break;
      case Claim::Length::k2To57: length = uint64_t{1} << 57; break;
    }
    writer.ClaimLength(claim.path, length);
    const fs::path file = dir_->path() / "claiming.chm";
    writer.WriteTo(file);
    return file;
  }

  static testing_support::TempDir* dir_;
  static fs::path* compiled_;
};

testing_support::TempDir* ClaimedLengthsTest::dir_ = nullptr;
fs::path* ClaimedLengthsTest::compiled_ = nullptr;

TEST_F(ClaimedLengthsTest, RebuiltFileSearchesAsCompiled) {
  const fs::path file = dir_->path() / "rebuilt.chm";
  testing_support::RebuildWithWriter(*compiled_).WriteTo(file);
  const auto rebuilt = testing_support::RunProgram(CHMSEARCH_TOOL, {"search", file.string(), "printer"});
  ASSERT_EQ(rebuilt.exitStatus, 0) << rebuilt.err;
  EXPECT_NE(rebuilt.out.find("Topic 3"), std::string::npos) << rebuilt.out;
}

TEST_P(ClaimedLengthsTest, ToolExitsNormallyQuicklyAndSmall) {
  const Claim& claim = GetParam();
  SCOPED_TRACE(Describe(claim));
  const fs::path file = WriteClaiming(claim);
  const std::vector<std::vector<std::string>> commands = {
      {"info", file.string()},
      {"search", file.string(), "printer"},
      {"search", "--prefix", file.string(), "margin1"},
      {"title", file.string()},
  };
  for (const auto& command : commands) {
    const auto result = testing_support::RunProgram(CHMSEARCH_TOOL, command, kMostSeconds);
    EXPECT_GE(result.exitStatus, 0) << command[0] << " did not exit within " << kMostSeconds << " s: " << result.err;
    EXPECT_LE(result.exitStatus, 2) << command[0] << ": " << result.err;
    EXPECT_LT(result.peakMemoryKb, kMostMemoryKb) << command[0];
  }
}

TEST_P(ClaimedLengthsTest, PageReadGivesNoMoreThanTheFileHolds) {
  const Claim& claim = GetParam();
  SCOPED_TRACE(Describe(claim));
  const fs::path file = WriteClaiming(claim);
  CHMFile chm;
  if (!chm.Open(platform::Utf8ToUtf16(file.string()))) return;  // refused: as good an answer
  for (const char* page : {"/t3.htm", "/t0.htm"}) {
    chmUnitInfo unit{};
    if (!chm.ResolveObject(std::string(page), unit)) continue;
    const std::string bytes = chm.RetrieveBytes(unit, 0, unit.length);
    EXPECT_LE(bytes.size(), CHMFile::kMaxBytesReadAtOnce) << page;
    // A page the claim leaves alone reads whole.
    if (claim.path != page) {
      EXPECT_EQ(bytes.size(), unit.length) << page;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, ClaimedLengthsTest, testing::ValuesIn(Claims()),
                         [](const testing::TestParamInfo<Claim>& param) { return "Claim" + std::to_string(param.index); });

}  // namespace

// Our reader of the compressed section against chmlib's: every compressed internal
// file of fixture help sets compiled by chmcmd and of the real files, whole and in
// slices read in random order (across frame and reset boundaries, and with more
// frames read than the reader keeps), must come out byte for byte as chmlib gives it.
#include <gtest/gtest.h>

#include <chm_lib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chm/chm_compression_check.h"
#include "chm/compressed_section_reader.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/rebuilt_chm.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Utf8ToUtf16;

struct ChmlibHandle {
  explicit ChmlibHandle(const fs::path& path) : handle(chm_open(path.c_str())) {}
  ~ChmlibHandle() {
    if (handle != nullptr) chm_close(handle);
  }
  chmFile* handle;
};

using testing_support::CompressedUnits;

std::string ChmlibBytes(chmFile* handle, chmUnitInfo unit) {
  std::string bytes(unit.length, '\0');
  const LONGINT64 got = chm_retrieve_object(handle, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                            static_cast<LONGINT64>(unit.length));
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

std::string ChmlibBytes(chmFile* handle, const char* path) {
  chmUnitInfo unit{};
  if (chm_resolve_object(handle, path, &unit) != CHM_RESOLVE_SUCCESS) return {};
  return ChmlibBytes(handle, unit);
}

// Our reader, set up from the stream's records as chmlib reads them.
std::unique_ptr<CompressedSectionReader> OurReader(chmFile* handle, size_t framesKept) {
  chmUnitInfo content{};
  if (chm_resolve_object(handle, kContentName, &content) != CHM_RESOLVE_SUCCESS) return nullptr;
  auto layout = CompressedSectionReader::ReadLayout(ChmlibBytes(handle, kControlDataName),
                                                    ChmlibBytes(handle, kResetTableName), content.length);
  if (!layout) return nullptr;
  return std::make_unique<CompressedSectionReader>(
      std::move(*layout), [handle, content](uint64_t offset, uint8_t* into, uint64_t count) mutable {
        const LONGINT64 got = chm_retrieve_object(handle, &content, into, offset, static_cast<LONGINT64>(count));
        return got > 0 ? static_cast<uint64_t>(got) : uint64_t{0};
      },
      framesKept);
}

// Where two byte strings first differ, or empty when they are the same; a failure
// names the place instead of printing megabytes.
std::string Difference(const std::string& ours, const std::string& chmlib) {
  if (ours == chmlib) return {};
  if (ours == "(refused)") return "our reader refused it";
  size_t at = 0;
  while (at < ours.size() && at < chmlib.size() && ours[at] == chmlib[at]) ++at;
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(ours.size()) + " (chmlib " +
         std::to_string(chmlib.size()) + ")";
}

std::string OurBytes(CompressedSectionReader& reader, const chmUnitInfo& unit, uint64_t start, uint64_t count) {
  std::string bytes(count, '\0');
  if (!reader.Read(unit.start + start, reinterpret_cast<uint8_t*>(bytes.data()), count)) return "(refused)";
  return bytes;
}

// Reads every compressed file of `path` whole through both readers, then 400 random
// slices in random order through ours (keeping `framesKept` decoded frames), and every
// file whole through CHMFile, which reads with our reader, and through a second open
// of it that keeps as many frames; the first difference fails the test.
void ExpectSameAsChmlib(const fs::path& path, size_t framesKept = CompressedSectionReader::kFramesKept) {
  SCOPED_TRACE(path.string() + ", " + std::to_string(framesKept) + " frames kept");
  ChmlibHandle chmlib(path);
  ASSERT_NE(chmlib.handle, nullptr);
  chm_set_param(chmlib.handle, CHM_PARAM_MAX_BLOCKS_CACHED, 128);
  const std::unique_ptr<CompressedSectionReader> reader = OurReader(chmlib.handle, framesKept);
  ASSERT_NE(reader, nullptr);
  const std::vector<chmUnitInfo> units = CompressedUnits(chmlib.handle);
  ASSERT_FALSE(units.empty());
  std::vector<std::string> expected;
  for (const chmUnitInfo& unit : units) {
    expected.push_back(ChmlibBytes(chmlib.handle, unit));
    ASSERT_EQ(expected.back().size(), unit.length) << unit.path;
    ASSERT_EQ(Difference(OurBytes(*reader, unit, 0, unit.length), expected.back()), "") << unit.path;
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 400; ++i) {
    const size_t which = random() % units.size();
    const std::string& whole = expected[which];
    const uint64_t start = random() % whole.size();
    const uint64_t count = 1 + random() % std::min<uint64_t>(whole.size() - start, 100000);
    ASSERT_EQ(Difference(OurBytes(*reader, units[which], start, count), whole.substr(start, count)), "")
        << units[which].path << " at " << start << " for " << count;
  }
  CHMFile file;
  ASSERT_TRUE(file.Open(Utf8ToUtf16(path.string())));
  CHMFile second;
  ASSERT_TRUE(second.OpenSameFile(file, framesKept));
  for (size_t i = 0; i < units.size(); ++i) {
    ASSERT_EQ(Difference(file.RetrieveBytes(units[i], 0, units[i].length), expected[i]), "") << units[i].path;
    ASSERT_EQ(Difference(second.RetrieveBytes(units[i], 0, units[i].length), expected[i]), "") << units[i].path;
  }
}

// Words that compress well, and a stretch of bytes that hardly compresses, so that
// the compiler's output has long matches, literals and many frames.
std::string PageBody(uint64_t seed, size_t words) {
  static const char* const kWords[] = {"canvas", "button", "dialog", "overlay", "method", "create", "color",
                                       "the",    "of",     "window", "paint",   "brush",  "pen",    "font"};
  std::mt19937_64 random(seed);
  std::string body = "<p>";
  for (size_t i = 0; i < words; ++i) {
    body += kWords[random() % std::size(kWords)];
    body += (i % 17 == 16) ? "</p>\n<p>" : " ";
  }
  body += "</p>\n<pre>";
  for (size_t i = 0; i < words; ++i) body += static_cast<char>('!' + random() % 90);
  return body + "</pre>";
}

TEST(CompressedSection, FixtureFilesReadAsChmlibReadsThem) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm;
  chm.name = "frames";
  for (int i = 0; i < 40; ++i) {
    chm.topics.push_back({"p" + std::to_string(i) + ".htm", "Page " + std::to_string(i),
                          PageBody(static_cast<uint64_t>(i), 500 + 300 * static_cast<size_t>(i % 9))});
  }
  const fs::path path = testing_support::CompileChm(dir.path(), chm);
  // Few frames kept: frames are dropped and decoded again all the time.
  for (const size_t framesKept : {CompressedSectionReader::kFramesKept, size_t{3}, size_t{1}}) {
    ExpectSameAsChmlib(path, framesKept);
  }
}

class CompressedSectionCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(CompressedSectionCorpus, ReadsAsChmlibReads) {
  const fs::path path = fs::path(CHMSEARCH_CORPUS_DIR) / GetParam();
  if (!fs::exists(path)) GTEST_SKIP() << "corpus file absent: " << path;
  ExpectSameAsChmlib(path);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, CompressedSectionCorpus,
                         ::testing::Values("de-DE_ConnectMyPrinter_Hilfe.chm", "ja-JP_DirectX2DLibrary_Help.chm",
                                           "nb-NO_pychm_example.chm", "ru-RU_FilmCollection_help.chm",
                                           "zh-CN_7-zip.chm", "htmlhelp_sdk/Viewhlp.chm", "htmlhelp_sdk/api.chm",
                                           "htmlhelp_sdk/hhaxref.chm", "htmlhelp_sdk/htmlhelp.chm",
                                           "htmlhelp_sdk/htmlref.chm"));

// Further files to compare, named by the developer: CHMSEARCH_MORE_CHM_FILES holds
// paths separated by ':' (the bench's lcl.chm, say).
TEST(CompressedSection, MoreFilesReadAsChmlibReadsThem) {
  const char* more = std::getenv("CHMSEARCH_MORE_CHM_FILES");
  if (more == nullptr || *more == '\0') GTEST_SKIP() << "CHMSEARCH_MORE_CHM_FILES not set";
  std::string paths = more;
  for (size_t start = 0; start <= paths.size();) {
    const size_t end = std::min(paths.find(':', start), paths.size());
    if (end > start) ExpectSameAsChmlib(paths.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

// Checks the test container writer against chmlib itself, and pins down the chmlib
// behaviour other tests rely on:
// - chm_resolve_object compares names with strcasecmp: A-Z match a-z, every other
//   byte (including bytes >= 0x80) must match exactly.
// - It descends the index (PMGI) chunks from the ITSP header's index root and then
//   scans exactly one listing (PMGL) chunk; it never follows the listing chain. With
//   no index root (-1) only the first listing chunk is searched.
// - chm_open reads nothing but the ITSF header and the ITSP header: a container cut
//   off right after the ITSP header still opens, and only lookups fail.
// - chm_open does not need section 1: without the "::DataSpace/Storage/MSCompressed/"
//   entries it just disables decompression, and an entry in section 1 then resolves
//   but reads back 0 bytes. When all three of those entries exist in section 0,
//   chm_open reads the LZXC control data: longer than 256 bytes fails the open, and
//   a window size of 0 divides by zero inside chm_open.
#include <chm_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

constexpr std::size_t kItspOffset = 0x78;
constexpr std::size_t kItspDepthOffset = kItspOffset + 0x18;
constexpr std::size_t kItspIndexRootOffset = kItspOffset + 0x1C;
constexpr std::size_t kItspChunkCountOffset = kItspOffset + 0x28;

struct ChmCloser {
  void operator()(chmFile* file) const { chm_close(file); }
};
using ChmHandle = std::unique_ptr<chmFile, ChmCloser>;

ChmHandle OpenBytes(const TempDir& dir, const std::string& bytes) {
  const auto file = dir.Write("test.chm", bytes);
  return ChmHandle(chm_open(file.c_str()));
}

ChmHandle OpenWritten(const TempDir& dir, const ChmWriter& writer) {
  const auto file = dir.path() / "written.chm";
  writer.WriteTo(file);
  return ChmHandle(chm_open(file.c_str()));
}

std::optional<chmUnitInfo> Resolve(chmFile* chm, const std::string& path) {
  chmUnitInfo info{};
  if (chm_resolve_object(chm, path.c_str(), &info) != CHM_RESOLVE_SUCCESS) return std::nullopt;
  return info;
}

std::string Retrieve(chmFile* chm, chmUnitInfo info, std::uint64_t offset, std::int64_t length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  const LONGINT64 got = chm_retrieve_object(
      chm, &info, reinterpret_cast<unsigned char*>(bytes.data()), offset, length);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// The whole internal file, or nullopt when the name does not resolve.
std::optional<std::string> ReadWhole(chmFile* chm, const std::string& path) {
  const auto info = Resolve(chm, path);
  if (!info) return std::nullopt;
  return Retrieve(chm, *info, 0, static_cast<std::int64_t>(info->length));
}

std::uint32_t ReadU32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i > 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i - 1));
  }
  return value;
}

// Bytes that differ from file to file and from position to position, NULs included,
// so a shifted or mixed-up read cannot pass.
std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

void ExpectEveryFileReadsBack(chmFile* chm, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [path, bytes] : files) {
    const auto info = Resolve(chm, path);
    ASSERT_TRUE(info.has_value()) << path;
    EXPECT_EQ(info->space, CHM_UNCOMPRESSED) << path;
    EXPECT_EQ(info->length, bytes.size()) << path;
    EXPECT_STREQ(info->path, path.c_str());
    EXPECT_EQ(Retrieve(chm, *info, 0, static_cast<std::int64_t>(bytes.size())), bytes) << path;
  }
}

TEST(ChmWriterTest, FewFilesReadBackExactly) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/#SYSTEM", std::string("\x03\x00\x00\x00\x02\x00\x05\x00title", 13)},
      {"/#TOPICS", PatternBytes(64, 1)},
      {"/$FIftiMain", PatternBytes(300, 2)},
      {"/html/a.htm", "<html><body>a</body></html>"},
      {"/html/B.htm", std::string("nul\0inside", 10)},
      {"::Meta/Thing", "format file"},
  };
  ChmWriter writer;
  for (const auto& [path, bytes] : files) writer.AddFile(path, bytes);
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  ExpectEveryFileReadsBack(chm.get(), files);
  // One listing chunk needs no index: chmlib then starts at the listing chunk.
  EXPECT_EQ(static_cast<std::int32_t>(ReadU32At(writer.Build(), kItspIndexRootOffset)), -1);
}

TEST(ChmWriterTest, AddingAPathAgainReplacesItsBytes) {
  ChmWriter writer;
  writer.AddFile("/a.htm", "first");
  writer.AddFile("/a.htm", "second version");
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  EXPECT_EQ(ReadWhole(chm.get(), "/a.htm"), "second version");
}

// Names mix cases, digits and '_' so that byte order and case-folded order
// disagree: a directory sorted by bytes would send chmlib's index descent to the
// wrong listing chunk for some of them.
std::string MixedName(std::size_t i, std::size_t padding) {
  static const char* const kStems[] = {"/Topic", "/topic_", "/TOPIC", "/_topic", "/html/Page", "/html/page_"};
  return kStems[i % 6] + std::string(padding, 'x') + std::to_string(i * 7919 % 100000) + ".htm";
}

struct ManyFilesCase {
  const char* label;
  std::size_t file_count;
  std::size_t name_padding;
  std::uint32_t min_chunks;  // listing and index chunks together
  std::uint32_t min_depth;   // 1 = listing chunks only
};

class ChmWriterManyFilesTest : public testing::TestWithParam<ManyFilesCase> {};

TEST_P(ChmWriterManyFilesTest, EveryFileResolvesThroughTheIndex) {
  const ManyFilesCase& param = GetParam();
  std::vector<std::pair<std::string, std::string>> files;
  ChmWriter writer;
  for (std::size_t i = 0; i < param.file_count; ++i) {
    files.emplace_back(MixedName(i, param.name_padding), PatternBytes(i % 97, static_cast<unsigned>(i)));
    writer.AddFile(files.back().first, files.back().second);
  }
  const std::string container = writer.Build();
  EXPECT_GE(ReadU32At(container, kItspChunkCountOffset), param.min_chunks);
  EXPECT_NE(static_cast<std::int32_t>(ReadU32At(container, kItspIndexRootOffset)), -1);
  EXPECT_GE(ReadU32At(container, kItspDepthOffset), param.min_depth);

  TempDir dir;
  const ChmHandle chm = OpenBytes(dir, container);
  ASSERT_NE(chm, nullptr);
  ExpectEveryFileReadsBack(chm.get(), files);
  EXPECT_FALSE(Resolve(chm.get(), "/Topic" + std::string(param.name_padding, 'x') + "missing.htm"));
}

INSTANTIATE_TEST_SUITE_P(
    Directories, ChmWriterManyFilesTest,
    testing::Values(ManyFilesCase{"SeveralListingChunksOneIndexChunk", 500, 0, 4, 2},
                    ManyFilesCase{"LongNamesNeedSeveralIndexLevels", 1500, 380, 150, 3}),
    [](const testing::TestParamInfo<ManyFilesCase>& test) { return std::string(test.param.label); });

TEST(ChmWriterTest, WithoutAnIndexRootOnlyTheFirstListingChunkIsSearched) {
  ChmWriter writer;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 500; ++i) {
    names.push_back(MixedName(i, 0));
    writer.AddFile(names.back(), "x");
  }
  std::sort(names.begin(), names.end(), ChmNameLess);
  std::string container = writer.Build();
  PutU32At(container, kItspIndexRootOffset, 0xFFFFFFFF);
  TempDir dir;
  const ChmHandle chm = OpenBytes(dir, container);
  ASSERT_NE(chm, nullptr);
  EXPECT_TRUE(Resolve(chm.get(), names.front()));
  EXPECT_FALSE(Resolve(chm.get(), names.back())) << "the listing chain is not followed";
}

TEST(ChmWriterTest, MegabyteFileReadsBackWholeAndInPieces) {
  const std::string big = PatternBytes(1 << 20, 42);
  ChmWriter writer;
  writer.AddFile("/a.htm", "before");
  writer.AddFile("/big.bin", big);
  writer.AddFile("/z.htm", "after");
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  const auto info = Resolve(chm.get(), "/big.bin");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(Retrieve(chm.get(), *info, 0, 1 << 20), big);
  EXPECT_EQ(Retrieve(chm.get(), *info, 4095, 10), big.substr(4095, 10));
  EXPECT_EQ(Retrieve(chm.get(), *info, (1 << 20) - 3, 100), big.substr((1 << 20) - 3))
      << "reads are clipped at the file's end";
  EXPECT_EQ(ReadWhole(chm.get(), "/z.htm"), "after");
}

TEST(ChmWriterTest, EmptyFilesResolveWithLengthZero) {
  ChmWriter writer;
  writer.AddFile("/a.htm", "aaa");
  writer.AddFile("/b-empty.htm", "");
  writer.AddFile("/c.htm", "ccc");
  writer.AddFile("/d-empty.htm", "");
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  for (const char* empty : {"/b-empty.htm", "/d-empty.htm"}) {
    const auto info = Resolve(chm.get(), empty);
    ASSERT_TRUE(info.has_value()) << empty;
    EXPECT_EQ(info->length, 0u);
    // chmlib answers 0 for any read at or past the end, so also for an empty file.
    EXPECT_EQ(Retrieve(chm.get(), *info, 0, 16), "");
  }
  EXPECT_EQ(ReadWhole(chm.get(), "/c.htm"), "ccc");
}

TEST(ChmWriterTest, EmptyContainerOpensAndResolvesNothing) {
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, ChmWriter());
  ASSERT_NE(chm, nullptr);
  EXPECT_FALSE(Resolve(chm.get(), "/"));
  EXPECT_FALSE(Resolve(chm.get(), "/#SYSTEM"));
}

TEST(ChmWriterTest, MissingNamesDoNotResolve) {
  ChmWriter writer;
  for (const char* path : {"/b.htm", "/d.htm", "/html/page.htm"}) writer.AddFile(path, "x");
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  for (const char* missing : {"/a.htm", "/c.htm", "/z.htm", "/b.ht", "/b.htm2", "/html/", "/html/page.htm/",
                              "b.htm", ""}) {
    EXPECT_FALSE(Resolve(chm.get(), missing)) << missing;
  }
}

struct CaseLookup {
  const char* stored;
  const char* asked;
  bool resolves;
};

class ChmLookupCaseTest : public testing::TestWithParam<CaseLookup> {};

// chmlib folds A-Z only; bytes of other scripts must match exactly.
TEST_P(ChmLookupCaseTest, FoldsAsciiLettersOnly) {
  const CaseLookup& param = GetParam();
  ChmWriter writer;
  writer.AddFile(param.stored, "content");
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  const auto info = Resolve(chm.get(), param.asked);
  EXPECT_EQ(info.has_value(), param.resolves);
  if (info) {
    EXPECT_STREQ(info->path, param.stored) << "the stored spelling comes back";
    EXPECT_EQ(Retrieve(chm.get(), *info, 0, 7), "content");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, ChmLookupCaseTest,
    testing::Values(CaseLookup{"/html/a.htm", "/HTML/A.HTM", true},
                    CaseLookup{"/#SYSTEM", "/#system", true},
                    CaseLookup{"/$FIftiMain", "/$fiftimain", true},
                    CaseLookup{"/Mixed_Case.htm", "/mIXED_cASE.HTM", true},
                    CaseLookup{"/\xC4.htm", "/\xE4.htm", false},  // Latin-1 A/a umlaut
                    CaseLookup{"/\xC3\x84.htm", "/\xC3\xA4.htm", false}));  // UTF-8 A/a umlaut

TEST(ChmWriterTest, OpenNeedsOnlyTheItsfAndItspHeaders) {
  ChmWriter writer;
  writer.AddFile("/a.htm", "a");
  const std::string container = writer.Build();
  TempDir dir;
  {
    const ChmHandle chm = OpenBytes(dir, container.substr(0, kItspOffset + 0x54));
    ASSERT_NE(chm, nullptr) << "no directory chunk is read at open";
    EXPECT_FALSE(Resolve(chm.get(), "/a.htm"));
  }
  EXPECT_EQ(OpenBytes(dir, container.substr(0, kItspOffset + 0x53)), nullptr);
  EXPECT_EQ(OpenBytes(dir, container.substr(0, 0x5F)), nullptr);
}

TEST(ChmWriterTest, OpenRejectsABadSignature) {
  ChmWriter writer;
  writer.AddFile("/a.htm", "a");
  TempDir dir;
  for (const std::size_t signature_offset : {std::size_t{0}, kItspOffset}) {
    std::string container = writer.Build();
    container[signature_offset] = 'X';
    EXPECT_EQ(OpenBytes(dir, container), nullptr) << signature_offset;
  }
}

TEST(ChmWriterTest, SectionOneEntryResolvesButReadsNothing) {
  ChmWriter writer;
  writer.AddFile("/plain.htm", "plain");
  writer.AddEntry("/packed.htm", {CHM_COMPRESSED, 0, 100});
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  const auto info = Resolve(chm.get(), "/packed.htm");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->space, CHM_COMPRESSED);
  EXPECT_EQ(info->length, 100u);
  EXPECT_EQ(Retrieve(chm.get(), *info, 0, 100), "");
  EXPECT_EQ(ReadWhole(chm.get(), "/plain.htm"), "plain");
}

TEST(ChmWriterTest, EntryClaimingBytesPastTheEndReadsShort) {
  ChmWriter writer;
  writer.AddFile("/data.bin", "0123456789");
  // Offsets count from the start of section 0, where /data.bin comes first.
  writer.AddEntry("/overrun.bin", {CHM_UNCOMPRESSED, 6, 1000});
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  EXPECT_EQ(ReadWhole(chm.get(), "/overrun.bin"), "6789");
}

// The three entries whose presence (all in section 0) makes chm_open read the LZX
// parameters; `control_data` is the LZXC record.
void AddCompressionEntries(ChmWriter& writer, std::string control_data) {
  std::string reset_table;
  for (const std::uint32_t field : {2u, 1u, 8u, 0x28u}) AppendU32(reset_table, field);
  for (const std::uint64_t field : {0ull, 0ull, 0x8000ull}) AppendU64(reset_table, field);
  writer.AddFile(
      "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable",
      reset_table);
  writer.AddFile("::DataSpace/Storage/MSCompressed/Content", "");
  writer.AddFile("::DataSpace/Storage/MSCompressed/ControlData", std::move(control_data));
}

std::string LzxcControlData(std::uint32_t window_size) {
  std::string data;
  AppendU32(data, 6);
  data += "LZXC";
  for (const std::uint32_t field : {2u, 1u, window_size, 1u, 0u}) AppendU32(data, field);
  return data;
}

TEST(ChmWriterTest, OpenFailsOnControlDataLongerThan256Bytes) {
  ChmWriter writer;
  writer.AddFile("/a.htm", "a");
  AddCompressionEntries(writer, LzxcControlData(2) + std::string(256, '\0'));
  TempDir dir;
  EXPECT_EQ(OpenWritten(dir, writer), nullptr);
  AddCompressionEntries(writer, LzxcControlData(2));
  EXPECT_NE(OpenWritten(dir, writer), nullptr);
}

// chm_open divides by half the control data's window size without checking it, so
// a window size of 0 kills the process: callers cannot guard against this through
// chmlib's interface.
TEST(ChmWriterDeathTest, OpenDividesByZeroOnAZeroLzxWindow) {
  ChmWriter writer;
  writer.AddFile("/a.htm", "a");
  AddCompressionEntries(writer, LzxcControlData(0));
  TempDir dir;
  const auto file = dir.path() / "zero-window.chm";
  writer.WriteTo(file);
  // SIGFPE, or exit status 1 when a sanitizer intercepts the signal.
  EXPECT_DEATH(chm_close(chm_open(file.c_str())), "");
}

TEST(ChmWriterTest, RejectsPathsChmlibCannotStore) {
  ChmWriter writer;
  EXPECT_THROW(writer.AddFile("", "x"), std::invalid_argument);
  EXPECT_THROW(writer.AddFile("/" + std::string(ChmWriter::kMaxPathLength, 'a'), "x"), std::invalid_argument);
  writer.AddFile("/" + std::string(ChmWriter::kMaxPathLength - 1, 'a'), "longest");
  TempDir dir;
  const ChmHandle chm = OpenWritten(dir, writer);
  ASSERT_NE(chm, nullptr);
  EXPECT_EQ(ReadWhole(chm.get(), "/" + std::string(ChmWriter::kMaxPathLength - 1, 'A')), "longest");
}

TEST(ChmBytesTest, EncodesLittleEndianAndEncInt) {
  std::string bytes;
  AppendU16(bytes, 0x1234);
  AppendU32(bytes, 0x89ABCDEF);
  AppendU64(bytes, 0x0102030405060708ull);
  AppendI32(bytes, -1);
  AppendCString(bytes, "ab");
  EXPECT_EQ(bytes, std::string("\x34\x12\xEF\xCD\xAB\x89\x08\x07\x06\x05\x04\x03\x02\x01\xFF\xFF\xFF\xFF"
                               "ab\0",
                               21));
  const struct {
    std::uint64_t value;
    std::string encoded;
  } kEncInts[] = {{0, std::string(1, '\0')}, {0x7F, "\x7F"}, {0x80, std::string("\x81\x00", 2)}, {0x3FFF, "\xFF\x7F"},
                  {0x4000, std::string("\x81\x80\x00", 3)}};
  for (const auto& [value, encoded] : kEncInts) {
    std::string out;
    AppendEncInt(out, value);
    EXPECT_EQ(out, encoded) << value;
  }
}

}  // namespace
}  // namespace testing_support

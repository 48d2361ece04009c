// The container check refuses files whose headers, directory or compression records
// would make chmlib crash or hang, and lets every real file through. Each damaged
// case is also handed to chmlib directly in a child process, to show what the check
// saves the caller from.
#include <chm_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chm/chm_container_check.h"
#include "chmfile.h"
#include "platform/file_system.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::AppendU32;
using testing_support::AppendU64;
using testing_support::ChmWriter;
using testing_support::PutU32At;

// Where ChmWriter puts the directory: after the 0x60-byte ITSF header and the
// 0x18-byte header section 0.
constexpr size_t kItspAt = 0x78;
constexpr size_t kChunkSizeAt = kItspAt + 0x10;
constexpr size_t kIndexRootAt = kItspAt + 0x1C;
constexpr size_t kChunksAt = kItspAt + 0x54;
constexpr uint32_t kFrame = 0x8000;
constexpr uint64_t kCompressedBytes = 4096;

constexpr char kResetTable[] =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";
constexpr char kContent[] = "::DataSpace/Storage/MSCompressed/Content";
constexpr char kControlData[] = "::DataSpace/Storage/MSCompressed/ControlData";

// A container laid out like a compiled help file: the three compression records in
// section 0 and one page in the compressed section. The compressed bytes are zeros,
// which the LZX decoder rejects at once, so a sound setup only fails the read.
struct LzxContainer {
  uint32_t controlVersion = 2;
  uint32_t resetInterval = 2;  // in frames, as version 2 stores it
  uint32_t windowSize = 2;
  uint32_t windowsPerReset = 1;
  size_t controlLength = 28;
  std::vector<uint64_t> frameStarts{0};
  std::optional<uint32_t> claimedFrameCount;
  uint64_t compressedLength = kCompressedBytes;
  uint64_t frameSize = kFrame;
  uint64_t resetTableSection = 0;
  std::optional<ChmWriter::Location> controlDataAt;
  ChmWriter::Location page{1, 0, 1000};

  std::string Build() const {
    ChmWriter writer;
    std::string control;
    AppendU32(control, 6);
    control += "LZXC";
    for (uint32_t field : {controlVersion, resetInterval, windowSize, windowsPerReset, 0u}) {
      AppendU32(control, field);
    }
    control.resize(controlLength, '\0');
    if (controlDataAt) {
      writer.AddEntry(kControlData, *controlDataAt);
    } else {
      writer.AddFile(kControlData, control);
    }
    std::string table;
    AppendU32(table, 2);
    AppendU32(table, claimedFrameCount.value_or(static_cast<uint32_t>(frameStarts.size())));
    AppendU32(table, 8);
    AppendU32(table, 0x28);
    AppendU64(table, uint64_t{frameStarts.size()} * kFrame);
    AppendU64(table, compressedLength);
    AppendU64(table, frameSize);
    for (uint64_t start : frameStarts) AppendU64(table, start);
    if (resetTableSection == 0) {
      writer.AddFile(kResetTable, table);
    } else {
      writer.AddEntry(kResetTable, {resetTableSection, 0, table.size()});
    }
    writer.AddFile(kContent, std::string(kCompressedBytes, '\0'));
    writer.AddEntry("/a.htm", page);
    // Bytes after the compressed stream, so that a frame length chmlib gets wrong
    // makes it read far more than its buffer holds.
    writer.AddFile("::Padding", std::string(256 * 1024, '\x5A'));
    return writer.Build();
  }
};

std::string PlainContainer() {
  ChmWriter writer;
  writer.AddFile("/#SYSTEM", std::string(16, '\0'));
  writer.AddFile("/a.htm", "<html><body>hello</body></html>");
  return writer.Build();
}

// A PMGI chunk whose one entry leads to `child`.
std::string IndexChunkLeadingTo(uint32_t child) {
  std::string chunk = "PMGI";
  AppendU32(chunk, 0);
  chunk.push_back(2);
  chunk += "/a";
  chunk.push_back(static_cast<char>(child));
  PutU32At(chunk, 4, static_cast<uint32_t>(ChmWriter::kChunkSize - chunk.size()));
  chunk.resize(ChmWriter::kChunkSize, '\0');
  return chunk;
}

// The root points just past the one-chunk directory, where section 0 begins with a
// file holding an index chunk that leads back to itself.
std::string RootOutsideDirectory() {
  ChmWriter writer;
  writer.AddFile("/!", IndexChunkLeadingTo(1));
  writer.AddFile("/a.htm", "text");
  std::string bytes = writer.Build();
  PutU32At(bytes, kIndexRootAt, 1);
  return bytes;
}

// Enough long names for several listing chunks under one index root.
std::string ManyChunks() {
  ChmWriter writer;
  for (int i = 0; i < 300; ++i) {
    writer.AddFile("/pages/a-rather-long-folder-name/and-a-long-page-name-" + std::to_string(i) + ".htm", "x");
  }
  return writer.Build();
}

// ManyChunks with every child of the index root redirected, to the root itself or
// past the directory.
std::string IndexRedirected(bool toItself) {
  std::string bytes = ManyChunks();
  const uint32_t root = static_cast<uint8_t>(bytes[kIndexRootAt]);
  const size_t chunk = kChunksAt + size_t{root} * ChmWriter::kChunkSize;
  const uint32_t freeSpace = static_cast<uint8_t>(bytes[chunk + 4]) |
                             static_cast<uint32_t>(static_cast<uint8_t>(bytes[chunk + 5])) << 8;
  size_t at = chunk + 8;
  while (at < chunk + ChmWriter::kChunkSize - freeSpace) {
    const size_t nameLength = static_cast<uint8_t>(bytes[at]);  // names here are shorter than 128
    at += 1 + nameLength;
    bytes[at++] = static_cast<char>(toItself ? root : 100);  // chunk numbers below 128: one byte
  }
  return bytes;
}

// The first listing chunk claims no free space, so chmlib scans its padding as
// entries, into a run of bytes that never ends an ENCINT.
std::string WithListingEntryRunningPastChunk(std::string bytes) {
  PutU32At(bytes, kChunksAt + 4, 0);
  const size_t end = kChunksAt + ChmWriter::kChunkSize;
  for (size_t i = end - 64; i < end; ++i) bytes[i] = '\xFF';
  return bytes;
}

std::string ListingEntryRunsPastChunk() { return WithListingEntryRunningPastChunk(PlainContainer()); }

// The ITSF header claims a directory of 64 MiB, too large to be held whole, so its
// chunks are read one by one; those past the end of the file are passed over.
std::string WithHugeDirectory(std::string bytes) {
  constexpr size_t kDirectoryLengthAt = 0x50;
  PutU32At(bytes, kDirectoryLengthAt, 64u << 20);
  return bytes;
}

std::string WithChunkSize(uint32_t size) {
  std::string bytes = PlainContainer();
  PutU32At(bytes, kChunkSizeAt, size);
  return bytes;
}

std::string InSection(uint64_t section) {
  ChmWriter writer;
  writer.AddFile("/#SYSTEM", std::string(16, '\0'));
  writer.AddEntry("/a.htm", {section, 0, 100});
  return writer.Build();
}

template <typename Change>
std::string Lzx(Change change) {
  LzxContainer container;
  change(container);
  return container.Build();
}

enum class ChmlibFate {
  kDies,       // killed by a signal or still running after seconds
  // An out-of-bounds read or an allocation the process survives, uninitialised
  // values, or (for negative frame lengths) a read the kernel refuses.
  kNotShown,
};

struct DamageCase {
  const char* name;
  std::function<std::string()> build;
  const char* reasonPart;
  ChmlibFate fate;
};

const std::vector<DamageCase>& DamageCases() {
  static const std::vector<DamageCase> cases = {
      {"chunk size 0", [] { return WithChunkSize(0); }, "chunk size is 0", ChmlibFate::kNotShown},
      {"chunk smaller than a listing header", [] { return WithChunkSize(0x10); }, "chunk size is 16",
       ChmlibFate::kNotShown},
      {"chunk size 4 GiB", [] { return WithChunkSize(0xFFFFFFFF); }, "chunk size is 4294967295",
       ChmlibFate::kNotShown},
      {"index root outside the directory", RootOutsideDirectory, "root chunk 1 lies outside",
       ChmlibFate::kDies},
      {"index chunk leading to itself", [] { return IndexRedirected(true); }, "form a loop",
       ChmlibFate::kDies},
      {"index chunk leading past the directory", [] { return IndexRedirected(false); },
       "points to chunk 100", ChmlibFate::kNotShown},
      {"listing entry running past its chunk", ListingEntryRunsPastChunk, "runs past the chunk",
       ChmlibFate::kNotShown},
      {"entry in content section 2", [] { return InSection(2); }, "content section 2",
       ChmlibFate::kNotShown},
      // chmlib reads the whole chunk before it uses an entry's section.
      {"entry in content section 2 before one running past its chunk",
       [] { return WithListingEntryRunningPastChunk(InSection(2)); }, "runs past the chunk", ChmlibFate::kNotShown},
      {"index loop in a directory read chunk by chunk", [] { return WithHugeDirectory(IndexRedirected(true)); },
       "form a loop", ChmlibFate::kNotShown},
      {"reset table in content section 2", [] { return Lzx([](LzxContainer& c) { c.resetTableSection = 2; }); },
       "content section 2", ChmlibFate::kDies},
      {"window size 0", [] { return Lzx([](LzxContainer& c) { c.windowSize = 0; }); },
       "window size is 0", ChmlibFate::kDies},
      {"window size wrapping to 0", [] { return Lzx([](LzxContainer& c) { c.windowSize = 0x20000; }); },
       "window size is 0", ChmlibFate::kDies},
      {"window size 1 byte", [] {
         return Lzx([](LzxContainer& c) { c.controlVersion = 1; c.windowSize = 1; c.resetInterval = 1; });
       }, "window size is 1", ChmlibFate::kDies},
      {"control data of 8 bytes", [] { return Lzx([](LzxContainer& c) { c.controlLength = 8; }); },
       "shorter than its 24-byte record", ChmlibFate::kNotShown},
      {"control data outside the file", [] {
         return Lzx([](LzxContainer& c) { c.controlDataAt = ChmWriter::Location{0, 1u << 30, 28}; });
       }, "lies outside the file", ChmlibFate::kNotShown},
      {"no frames per reset", [] { return Lzx([](LzxContainer& c) { c.windowsPerReset = 0; }); },
       "reset interval comes to 0", ChmlibFate::kDies},
      {"window of 4 MiB", [] {
         return Lzx([](LzxContainer& c) { c.windowSize = 128; c.resetInterval = 64; });
       }, "not an LZX window", ChmlibFate::kDies},
      {"frame size 0", [] { return Lzx([](LzxContainer& c) { c.frameSize = 0; }); },
       "frame size 0", ChmlibFate::kDies},
      {"frame larger than the window", [] {
         return Lzx([](LzxContainer& c) { c.windowSize = 1; c.resetInterval = 1; c.frameSize = 2 * kFrame; });
       }, "does not fit the compression window", ChmlibFate::kNotShown},
      {"frame growing past its buffer", [] {
         return Lzx([](LzxContainer& c) { c.frameStarts = {0, 200000}; c.compressedLength = 200100; });
       }, "frame 0 a compressed length of 200000", ChmlibFate::kDies},
      {"frame with a negative length", [] {
         return Lzx([](LzxContainer& c) { c.frameStarts = {5000, 0}; });
       }, "frame 0 a compressed length of -5000", ChmlibFate::kNotShown},
      {"last frame with a negative length", [] {
         return Lzx([](LzxContainer& c) { c.frameStarts = {5000}; c.compressedLength = 100; });
       }, "frame 0 a compressed length of -4900", ChmlibFate::kNotShown},
      {"reset table claiming 2^30 frames", [] {
         return Lzx([](LzxContainer& c) { c.claimedFrameCount = 1u << 30; });
       }, "more than its internal file holds", ChmlibFate::kNotShown},
      {"compressed page past the table's frames", [] {
         return Lzx([](LzxContainer& c) { c.page = {1, 0, 10 * kFrame}; });
       }, "past the reset table's 1 frames", ChmlibFate::kNotShown},
  };
  return cases;
}

// Hands the file to chmlib as the library would (open, look up the page, read it
// in several places) in a child process; true when the child does not come back.
bool ChmlibDies(const std::filesystem::path& file) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(1);  // a hang ends as SIGALRM
    chmFile* handle = chm_open(file.c_str());
    if (handle != nullptr) {
      chmUnitInfo unit{};
      if (chm_resolve_object(handle, "/a.htm", &unit) == CHM_RESOLVE_SUCCESS) {
        std::vector<unsigned char> buffer(4096);
        for (const LONGUINT64 at : {0ull, 40000ull, 70000ull, 200000ull}) {
          chm_retrieve_object(handle, &unit, buffer.data(), at, static_cast<LONGINT64>(buffer.size()));
        }
      }
      chm_close(handle);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class ContainerCheckTest : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    return scratch_.Write(name, bytes);
  }
  static bool Opens(const std::filesystem::path& file) {
    CHMFile chm;
    return chm.Open(platform::PathFromNative(file.string()));
  }

  testing_support::TempDir scratch_;
};

TEST_F(ContainerCheckTest, DamagedContainersAreRefusedWithTheirReason) {
  for (const DamageCase& damage : DamageCases()) {
    SCOPED_TRACE(damage.name);
    const std::filesystem::path file = Write("damaged.chm", damage.build());
    const std::optional<std::string> reason = FindChmContainerDamage(file.string());
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(damage.reasonPart), std::string::npos) << *reason;
    EXPECT_FALSE(Opens(file));
  }
}

TEST_F(ContainerCheckTest, ChmlibAloneDiesOnTheFatalCases) {
  for (const DamageCase& damage : DamageCases()) {
    if (damage.fate != ChmlibFate::kDies) continue;
    SCOPED_TRACE(damage.name);
    EXPECT_TRUE(ChmlibDies(Write("damaged.chm", damage.build())));
  }
}

TEST_F(ContainerCheckTest, SoundContainersPass) {
  const std::vector<std::pair<const char*, std::string>> sound = {
      {"plain", PlainContainer()},
      {"compressed", LzxContainer().Build()},
      {"many chunks under an index", ManyChunks()},
      {"many chunks, read one by one", WithHugeDirectory(ManyChunks())},
      {"empty", ChmWriter().Build()},
  };
  for (const auto& [name, bytes] : sound) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = Write("sound.chm", bytes);
    EXPECT_EQ(FindChmContainerDamage(file.string()), std::nullopt);
    EXPECT_TRUE(Opens(file));
    EXPECT_FALSE(ChmlibDies(file));
  }
}

TEST_F(ContainerCheckTest, TruncatedFilesAreLeftToChmlib) {
  // Structures cut off by the end of the file are ones chmlib cannot read either;
  // its reads of them just fail.
  const std::string whole = LzxContainer().Build();
  for (const size_t length : {whole.size() - 1, whole.size() / 2, size_t{0x2000}, size_t{0x40}}) {
    const std::filesystem::path file = Write("cut.chm", whole.substr(0, length));
    EXPECT_EQ(FindChmContainerDamage(file.string()), std::nullopt) << length;
    EXPECT_FALSE(ChmlibDies(file)) << length;
  }
  EXPECT_EQ(FindChmContainerDamage(Write("header.chm", whole.substr(0, 0x40)).string()), std::nullopt);
}

TEST_F(ContainerCheckTest, RealHelpFilesPass) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path corpus = CHMSEARCH_CORPUS_DIR;
  if (std::filesystem::is_directory(corpus)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
      if (entry.path().extension() == ".chm") files.push_back(entry.path());
    }
  }
  files.push_back(testing_support::CompileChm(scratch_.path(), testing_support::SimpleChm("fixture")));
  for (const std::filesystem::path& file : files) {
    EXPECT_EQ(FindChmContainerDamage(file.string()), std::nullopt) << file;
  }
}

}  // namespace

#include "chm/chm_container_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "chm/bounded_file_reader.h"
#include "chm/chm_compression_check.h"
#include "chm/chm_directory_check.h"
#include "little_endian.h"

namespace {

constexpr uint64_t kItsfHeaderSize = 0x60;  // chm_open reads this much whatever the version
constexpr uint32_t kItsfMinimumLengthV2 = 0x58;
constexpr uint32_t kItsfMinimumLengthV3 = 0x60;
constexpr uint64_t kItspHeaderSize = 0x54;
// chmlib allocates a chunk-sized buffer for every lookup and reads a listing
// chunk's 0x14-byte header from it. Real files use 4 KiB chunks.
constexpr uint32_t kSmallestChunkSize = 0x14;
constexpr uint32_t kLargestChunkSize = 1u << 20;


struct ContainerLayout {
  DirectoryLayout directory;
  uint64_t directoryEnd = 0;  // end of the ITSP header and its chunks
  uint64_t dataOffset = 0;    // start of content section 0
};

// chm_open itself refuses a file whose ITSF or ITSP header it cannot read or does
// not know, so those faults are left to it: false here means "not for this check".
bool ReadItsf(const BoundedFileReader& file, uint64_t& directoryOffset, uint64_t& directoryLength,
              uint64_t& dataOffset) {
  const std::optional<std::string> itsf = file.Read(0, kItsfHeaderSize);
  if (!itsf || itsf->compare(0, 4, "ITSF") != 0) return false;
  const int32_t version = I32At(*itsf, 4);
  const int32_t length = I32At(*itsf, 8);
  if ((version != 2 && version != 3) ||
      length < static_cast<int32_t>(version == 2 ? kItsfMinimumLengthV2 : kItsfMinimumLengthV3)) {
    return false;
  }
  directoryOffset = U64At(*itsf, 0x48);
  directoryLength = U64At(*itsf, 0x50);
  dataOffset = version == 3 ? U64At(*itsf, 0x58) : directoryOffset + directoryLength;
  return true;
}

bool ReadItsp(const BoundedFileReader& file, uint64_t directoryOffset, uint64_t directoryLength,
              DirectoryLayout& directory) {
  const std::optional<std::string> itsp = file.Read(directoryOffset, kItspHeaderSize);
  if (!itsp || itsp->compare(0, 4, "ITSP") != 0 || I32At(*itsp, 4) != 1 ||
      U32At(*itsp, 8) != kItspHeaderSize) {
    return false;
  }
  directory.chunkSize = U32At(*itsp, 0x10);
  directory.chunksOffset = directoryOffset + kItspHeaderSize;
  directory.chunkCount = directoryLength < kItspHeaderSize || directory.chunkSize == 0
                             ? 0
                             : (directoryLength - kItspHeaderSize) / directory.chunkSize;
  const int32_t indexRoot = I32At(*itsp, 0x1C);
  const int32_t firstListing = I32At(*itsp, 0x20);
  // chmlib starts at the first listing chunk when the file has no index.
  directory.rootChunk = indexRoot <= -1 ? firstListing : indexRoot;
  return true;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

bool ReadLayout(const BoundedFileReader& file, ContainerLayout& layout) {
  uint64_t directoryOffset = 0;
  uint64_t directoryLength = 0;
  if (!ReadItsf(file, directoryOffset, directoryLength, layout.dataOffset)) return false;
  layout.directoryEnd = SaturatingAdd(directoryOffset, directoryLength);
  return ReadItsp(file, directoryOffset, directoryLength, layout.directory);
}

// How far the file's own structures reach: its directory, and the files stored in
// content section 0 (the compressed section among them) as far as the directory
// walk saw them.
uint64_t ExpectedFileBytes(const ContainerLayout& layout, const DirectoryFacts& facts) {
  const uint64_t contentEnd = facts.section0End == 0 ? 0 : SaturatingAdd(layout.dataOffset, facts.section0End);
  return std::max(layout.directoryEnd, contentEnd);
}

std::optional<std::string> CheckChunkSize(uint32_t chunkSize) {
  if (chunkSize >= kSmallestChunkSize && chunkSize <= kLargestChunkSize) return std::nullopt;
  return "the directory chunk size is " + std::to_string(chunkSize) + " bytes";
}

std::optional<std::string> CheckContainer(const BoundedFileReader& file, ChmContainerFacts& found) {
  found.fileBytes = file.Size();
  ContainerLayout layout;
  const bool readable = ReadLayout(file, layout);
  // Known even when the directory lies past the end of the file.
  found.expectedBytes = layout.directoryEnd;
  if (!readable) return std::nullopt;
  if (auto fault = CheckChunkSize(layout.directory.chunkSize)) return fault;
  DirectoryFacts facts;
  const DirectoryChunkReader chunks(file, layout.directory);
  if (auto fault = CheckDirectoryTree(chunks, facts)) return fault;
  CompressionUnits units;
  units.resetTable = LookUpDirectoryEntry(chunks, kResetTableName);
  units.content = LookUpDirectoryEntry(chunks, kContentName);
  units.controlData = LookUpDirectoryEntry(chunks, kControlDataName);
  CompressionVerdict compression = CheckCompression(file, layout.dataOffset, units, facts.compressedEnd);
  if (compression.damage) return std::move(compression.damage);
  found.readableCompressedBytes = compression.readableCompressedBytes;
  found.expectedBytes = ExpectedFileBytes(layout, facts);
  return std::nullopt;
}

std::optional<std::string> CheckContainer(const BoundedFileReader& file, ChmContainerFacts* found) {
  ChmContainerFacts facts;
  std::optional<std::string> fault = CheckContainer(file, facts);
  if (!fault && found != nullptr) *found = facts;
  return fault;
}

}  // namespace

std::optional<std::string> FindChmContainerDamage(const std::string& nativePath, ChmContainerFacts* found) {
  BoundedFileReader file;
  if (!file.Open(nativePath)) return std::nullopt;
  return CheckContainer(file, found);
}

std::optional<std::string> FindOpenChmContainerDamage(int fd, ChmContainerFacts* found) {
  BoundedFileReader file;
  if (!file.OpenDescriptor(fd)) return std::nullopt;
  return CheckContainer(file, found);
}

bool ReadChmDirectoryLayout(const BoundedFileReader& file, DirectoryLayout& layout) {
  ContainerLayout container;
  if (!ReadLayout(file, container)) return false;
  layout = container.directory;
  return true;
}

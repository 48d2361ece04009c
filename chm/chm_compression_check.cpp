#include "chm/chm_compression_check.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include "chm/lzx_stream_records.h"
#include "little_endian.h"

namespace {

constexpr uint64_t kControlDataMaxSize = 256;  // chm_open refuses longer ones itself
constexpr uint64_t kSectionCompressed = 1;
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// chmlib reads a section-0 file at the start of section 0 plus the file's offset,
// in unsigned 64-bit arithmetic, and only when the file claims that many bytes.
std::optional<std::string> ReadSection0(const BoundedFileReader& file, uint64_t dataOffset,
                                        const DirectoryListingEntry& unit, uint64_t count) {
  if (unit.length < count) return std::nullopt;
  return file.Read(dataOffset + unit.start, count);
}

std::optional<std::string> CheckDecompressorSetup(const LzxControlData& control, const ResetTableHeader& table) {
  if (control.ResetFrames() == 0) return std::string("the compression reset interval comes to 0 frames");
  const int bits = control.WindowBits();
  if (bits < kSmallestLzxWindowBits || bits > kLargestLzxWindowBits) {
    return "the compression window of " + std::to_string(control.windowSize) +
           " bytes is not an LZX window";
  }
  if (table.frameSize == 0 || table.frameSize > (uint64_t{1} << bits)) {
    return "the reset table's frame size " + std::to_string(table.frameSize) +
           " does not fit the compression window";
  }
  return std::nullopt;
}

// The reset table's frame entries, as far as whole ones lie inside the file, read on
// first use and then kept: both the check of the frames and the readable reach need
// them. Entries past the end of the file are passed over: chmlib cannot read them
// either.
class FrameEntries {
 public:
  FrameEntries(const BoundedFileReader& file, uint64_t dataOffset, const DirectoryListingEntry& unit,
               const ResetTableHeader& table)
      : file_(file),
        listStart_(dataOffset + unit.start + table.tableOffset),
        listBytes_(uint64_t{table.frameCount} * 8) {}

  // False when the file could not be read.
  bool Load() {
    if (!tried_) {
      tried_ = true;
      const uint64_t present = listStart_ >= file_.Size() ? 0 : std::min(listBytes_, file_.Size() - listStart_);
      bytes_ = file_.ReadBytes(listStart_, present - present % 8);
    }
    return bytes_.has_value();
  }
  size_t Count() const { return bytes_->size() / 8; }
  uint64_t At(size_t i) const {
    // One load rather than eight byte reads: the lists of large files are long.
    uint64_t value = 0;
    std::memcpy(&value, bytes_->data() + i * 8, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
  }

 private:
  const BoundedFileReader& file_;
  uint64_t listStart_;
  uint64_t listBytes_;
  bool tried_ = false;
  std::optional<FileBytes> bytes_;
};

// Every frame's compressed length, as chmlib derives it from neighbouring entries
// (and from the compressed length for the last frame), must fit its buffer.
std::optional<std::string> CheckFrameList(const DirectoryListingEntry& unit, const ResetTableHeader& table,
                                          FrameEntries& frames) {
  const uint64_t listBytes = uint64_t{table.frameCount} * 8;
  if (uint64_t{table.tableOffset} + listBytes > unit.length) {
    return "the reset table lists " + std::to_string(table.frameCount) +
           " frames, more than its internal file holds";
  }
  if (!frames.Load()) return std::nullopt;
  const uint64_t limit = table.frameSize + kCompressedFrameSlack;
  const size_t entries = frames.Count();
  for (size_t i = 0; i < entries; ++i) {
    const uint64_t start = frames.At(i);
    const bool last = i + 1 == table.frameCount;
    if (!last && i + 1 == entries) break;  // the next entry is missing from the file
    const uint64_t end = last ? table.compressedLength : frames.At(i + 1);
    if (end < start || end - start > limit) {
      return "the reset table gives frame " + std::to_string(i) + " a compressed length of " +
             std::to_string(static_cast<int64_t>(end - start)) + " bytes";
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckCompressedReach(const ResetTableHeader& table, uint64_t compressedEnd) {
  const uint64_t covered = uint64_t{table.frameCount} * table.frameSize;  // frameSize <= 2^21
  if (compressedEnd <= covered) return std::nullopt;
  return "a compressed file reaches byte " + std::to_string(compressedEnd) +
         ", past the reset table's " + std::to_string(table.frameCount) + " frames";
}

bool CompressionAttempted(const CompressionUnits& units) {
  for (const auto* unit : {&units.resetTable, &units.content, &units.controlData}) {
    if (!unit->has_value() || (*unit)->section == kSectionCompressed) return false;
  }
  return true;
}

std::optional<std::string> CheckDecompressor(const BoundedFileReader& file, uint64_t dataOffset,
                                             const CompressionUnits& units, const ResetTableHeader& table,
                                             FrameEntries& frames, uint64_t compressedEnd) {
  const DirectoryListingEntry& controlUnit = *units.controlData;
  if (controlUnit.length > kControlDataMaxSize) return std::nullopt;
  if (controlUnit.length < kLzxControlDataMinSize) {
    return "the compression control data is " + std::to_string(controlUnit.length) +
           " bytes long, shorter than its 24-byte record";
  }
  const std::optional<std::string> controlBytes =
      ReadSection0(file, dataOffset, controlUnit, controlUnit.length);
  if (!controlBytes) return std::string("the compression control data lies outside the file");
  const LzxControlData control = DecodeLzxControlData(*controlBytes);
  if (control.windowSize / 2 == 0) {
    return "the compression window size is " + std::to_string(control.windowSize);
  }
  if (!control.accepted) return std::nullopt;  // chmlib turns compression off

  if (auto fault = CheckDecompressorSetup(control, table)) return fault;
  if (auto fault = CheckFrameList(*units.resetTable, table, frames)) return fault;
  return CheckCompressedReach(table, compressedEnd);
}

// How far the compressed section can be read with every frame whole in the file.
uint64_t ReadableCompressedBytes(const BoundedFileReader& file, uint64_t dataOffset,
                                 const CompressionUnits& units, const ResetTableHeader& table,
                                 FrameEntries& frames) {
  if (table.frameSize == 0) return kNoLimit;
  if (!frames.Load()) return 0;
  const uint64_t compressedStart = dataOffset + units.content->start;
  const size_t entries = frames.Count();
  for (size_t i = 0; i < table.frameCount; ++i) {
    // A frame whose own entry, or whose end, is not in the file cannot be read whole.
    if (i >= entries || (i + 1 < table.frameCount && i + 1 >= entries)) return i * table.frameSize;
    const uint64_t end = i + 1 == table.frameCount ? table.compressedLength : frames.At(i + 1);
    if (end > file.Size() || compressedStart > file.Size() - end) return i * table.frameSize;
  }
  return kNoLimit;
}

}  // namespace

CompressionVerdict CheckCompression(const BoundedFileReader& file, uint64_t dataOffset,
                                    const CompressionUnits& units, uint64_t compressedEnd) {
  // Without all three records in section 0, chmlib leaves compression off and
  // never reads a compressed file.
  if (!CompressionAttempted(units)) return {};
  const std::optional<std::string> header =
      ReadSection0(file, dataOffset, *units.resetTable, kResetTableHeaderSize);
  if (!header) return {};
  const ResetTableHeader table = DecodeResetTableHeader(*header);
  if (table.version != kResetTableVersion) return {};
  FrameEntries frames(file, dataOffset, *units.resetTable, table);
  if (auto fault = CheckDecompressor(file, dataOffset, units, table, frames, compressedEnd)) {
    return {std::move(fault), 0};
  }
  return {std::nullopt, ReadableCompressedBytes(file, dataOffset, units, table, frames)};
}

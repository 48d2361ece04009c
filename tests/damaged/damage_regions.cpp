/*
 * Works out absolute file offsets for the contents and compression records of a CHM file. Both
 * public functions open the file through chmlib to find its internal files, then read the header
 * directly for the start of section 0, which chmlib's offsets are relative to. Uncompressed files
 * need only that sum; compressed ones go through FrameMap, which must load the reset table before
 * it can place anything. The record listing decodes the same table again, field by field, to pair
 * each value with its position.
 */
#include "damaged/damage_regions.h"

#include <chm_lib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace testing_support {
namespace {

constexpr char kResetTable[] =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";
constexpr char kContent[] = "::DataSpace/Storage/MSCompressed/Content";
constexpr char kControlData[] = "::DataSpace/Storage/MSCompressed/ControlData";

// unique_ptr calls this only for a non-null pointer, so a failed chm_open never reaches chm_close.
struct ChmCloser {
  void operator()(chmFile* file) const { chm_close(file); }
};
using ChmHandle = std::unique_ptr<chmFile, ChmCloser>;

// Adds up bytes with the lowest first: 00 80 gives 0x8000. Bytes past the end count as zero, so
// callers that must tell a missing field from a zero one check the size themselves.
std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width && at + i < bytes.size(); ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

// Start of content section 0: the ITSF header's last field (version 3 files, which
// is all that compilers write).
std::uint64_t Section0Start(const std::filesystem::path& chm) {
  std::ifstream in(chm, std::ios::binary);
  // Zero-filled, so a file shorter than the 0x60 bytes read here gives zeros for whatever it
  // lacks.
  std::string header(0x60, '\0');
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  return LittleEndian(header, 0x58, 8);
}

// Reads at most 16 MiB (1 << 24), whatever length the directory claims. A short read shortens the
// result and a failed one leaves it empty.
std::string ReadWhole(chmFile* file, chmUnitInfo& unit) {
  std::string bytes(static_cast<std::size_t>(std::min<LONGUINT64>(unit.length, 1u << 24)), '\0');
  const LONGINT64 got = chm_retrieve_object(file, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                            static_cast<LONGINT64>(bytes.size()));
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// Maps uncompressed ranges of the compressed section to compressed file bytes.
class FrameMap {
 public:
  // RegionOf may be called only after this has returned true: it divides by the frame size and
  // needs at least one frame start.
  bool Load(chmFile* file, std::uint64_t section0) {
    chmUnitInfo table{};
    chmUnitInfo content{};
    if (chm_resolve_object(file, kResetTable, &table) != CHM_RESOLVE_SUCCESS ||
        chm_resolve_object(file, kContent, &content) != CHM_RESOLVE_SUCCESS) {
      return false;
    }
    const std::string bytes = ReadWhole(file, table);
    const std::uint64_t count = LittleEndian(bytes, 4, 4);
    const std::uint64_t listAt = LittleEndian(bytes, 12, 4);
    compressedLength_ = LittleEndian(bytes, 0x18, 8);
    frameSize_ = LittleEndian(bytes, 0x20, 8);
    // The whole list must fit in the bytes read: with the list at 40 and 3 entries, 64 bytes are
    // needed. Both numbers come from 4-byte fields, so the 64-bit sum cannot overflow.
    if (frameSize_ == 0 || listAt + count * 8 > bytes.size()) return false;
    for (std::uint64_t i = 0; i < count; ++i) starts_.push_back(LittleEndian(bytes, listAt + i * 8, 8));
    streamStart_ = section0 + content.start;
    return !starts_.empty();
  }

  // With frames of 0x8000, start 0x7000 and length 0x2000 touch frames 0 and 1, so the region runs
  // from the first frame's start to the third's, or to the compressed length if there are only
  // two. The length must not be zero, because the last byte is found by subtracting one.
  ByteRegion RegionOf(std::uint64_t start, std::uint64_t length) const {
    const std::uint64_t first = std::min<std::uint64_t>(start / frameSize_, starts_.size() - 1);
    const std::uint64_t last = std::min<std::uint64_t>((start + length - 1) / frameSize_, starts_.size() - 1);
    const std::uint64_t end = last + 1 < starts_.size() ? starts_[last + 1] : compressedLength_;
    return {streamStart_ + starts_[first], end - starts_[first]};
  }

 private:
  std::vector<std::uint64_t> starts_;
  std::uint64_t compressedLength_ = 0;
  std::uint64_t frameSize_ = 0;
  std::uint64_t streamStart_ = 0;
};

struct Listing {
  std::vector<chmUnitInfo> units;
};

// Copies the unit, since chmlib reuses the one it passes for the next entry. Empty files are
// dropped here, which keeps RegionOf's precondition.
int Collect(chmFile*, chmUnitInfo* unit, void* context) {
  if (unit->length != 0) static_cast<Listing*>(context)->units.push_back(*unit);
  return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

std::vector<ByteRegion> InternalFileRegions(const std::filesystem::path& chm) {
  const ChmHandle file(chm_open(chm.c_str()));
  if (!file) return {};
  Listing listing;
  chm_enumerate(file.get(), CHM_ENUMERATE_ALL, Collect, &listing);
  const std::uint64_t section0 = Section0Start(chm);
  FrameMap frames;
  const bool compressed = frames.Load(file.get(), section0);
  std::vector<ByteRegion> regions;
  for (const chmUnitInfo& unit : listing.units) {
    ByteRegion region;
    if (unit.space == CHM_UNCOMPRESSED) {
      region = {section0 + unit.start, unit.length};
    } else if (compressed) {
      region = frames.RegionOf(unit.start, unit.length);
    } else {
      // Without a usable reset table a compressed file cannot be placed, so it is left out;
      // uncompressed files are still reported.
      continue;
    }
    // Only equal regions are merged. Files in frames 0 to 1 and 1 to 2 overlap but keep a region
    // each.
    if (region.length != 0 && std::find(regions.begin(), regions.end(), region) == regions.end()) {
      regions.push_back(region);
    }
  }
  std::sort(regions.begin(), regions.end(),
            [](const ByteRegion& a, const ByteRegion& b) { return a.start < b.start; });
  return regions;
}

std::vector<RecordField> CompressionRecordFields(const std::filesystem::path& chm) {
  const ChmHandle file(chm_open(chm.c_str()));
  if (!file) return {};
  chmUnitInfo control{};
  chmUnitInfo table{};
  // Both records must be stored uncompressed, because only then is section 0 plus their offset the
  // place of their bytes in the file.
  if (chm_resolve_object(file.get(), kControlData, &control) != CHM_RESOLVE_SUCCESS ||
      chm_resolve_object(file.get(), kResetTable, &table) != CHM_RESOLVE_SUCCESS ||
      control.space != CHM_UNCOMPRESSED || table.space != CHM_UNCOMPRESSED) {
    return {};
  }
  const std::uint64_t section0 = Section0Start(chm);
  const std::string controlBytes = ReadWhole(file.get(), control);
  const std::string tableBytes = ReadWhole(file.get(), table);
  std::vector<RecordField> fields;
  const auto add = [&fields](std::string name, const std::string& bytes, std::uint64_t recordAt, std::uint64_t at,
                             int width) {
    // A record too short for a field simply yields no entry for it, so the values listed are never
    // padded with zeros.
    if (at + width > bytes.size()) return;
    fields.push_back({std::move(name), recordAt + at, width, LittleEndian(bytes, at, width)});
  };
  const std::uint64_t controlAt = section0 + control.start;
  add("control data: version", controlBytes, controlAt, 0x08, 4);
  add("control data: reset interval", controlBytes, controlAt, 0x0C, 4);
  add("control data: window size", controlBytes, controlAt, 0x10, 4);
  add("control data: windows per reset", controlBytes, controlAt, 0x14, 4);
  const std::uint64_t tableAt = section0 + table.start;
  add("reset table: version", tableBytes, tableAt, 0x00, 4);
  add("reset table: frame count", tableBytes, tableAt, 0x04, 4);
  add("reset table: entry size", tableBytes, tableAt, 0x08, 4);
  add("reset table: list offset", tableBytes, tableAt, 0x0C, 4);
  add("reset table: uncompressed length", tableBytes, tableAt, 0x10, 8);
  add("reset table: compressed length", tableBytes, tableAt, 0x18, 8);
  add("reset table: frame size", tableBytes, tableAt, 0x20, 8);
  const std::uint64_t count = LittleEndian(tableBytes, 4, 4);
  const std::uint64_t listAt = LittleEndian(tableBytes, 0x0C, 4);
  // The guard keeps count - 1 from wrapping around. Five entries give 0, 2 and 4; a single one
  // gives entry 0 each time.
  if (count > 0) {
    for (const std::uint64_t entry : {std::uint64_t{0}, count / 2, count - 1}) {
      add("reset table: entry " + std::to_string(entry), tableBytes, tableAt, listAt + entry * 8, 8);
    }
  }
  return fields;
}

}  // namespace testing_support

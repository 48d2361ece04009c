// Where the bytes of a CHM file's internal files lie in the file itself, for
// damaging them on purpose.
//
// A file of content section 0 is stored as is, at the start of section 0 plus its
// offset. A file of the compressed section has no bytes of its own: its
// uncompressed range falls into LZX frames, and the reset table says where each
// frame's compressed bytes start in the compressed stream (the last frame ends at
// the stream's compressed length). Its region is the compressed bytes of the
// frames that hold it, which is exactly what chmlib decompresses to read it. Files
// in the same frames share one region.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ByteRegion {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  bool operator==(const ByteRegion&) const = default;
};

// The distinct regions of all non-empty internal files of an intact CHM file, in
// file order; empty when chmlib cannot open it.
std::vector<ByteRegion> InternalFileRegions(const std::filesystem::path& chm);

// A field of the records the compressed section is read by: the LZX control data
// and the reset table's header and frame entries.
struct RecordField {
  std::string name;  // "control data: window size", ...
  std::uint64_t at = 0;  // where it lies in the file
  int width = 4;
  std::uint64_t value = 0;  // as the file has it
};

// The fields of an intact CHM file's control data and reset table (the first, a
// middle and the last frame entry of its list); empty when it has none.
std::vector<RecordField> CompressionRecordFields(const std::filesystem::path& chm);

}  // namespace testing_support

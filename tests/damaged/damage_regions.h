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

}  // namespace testing_support

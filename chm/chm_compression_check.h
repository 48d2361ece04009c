// Checks, before chmlib opens a file, the LZX compression records chmlib sets up
// its decompressor from: the control data, the reset table and how far the
// compressed section's files reach.
//
// chm_open divides by half the control data's window size even when it has just
// found the control data unusable, and on the first compressed read chmlib divides
// by the reset-block count and the frame size, starts an LZX window of the size the
// control data names, and copies each frame's compressed bytes, as long as the
// reset table says they are, into a buffer of fixed size. So a window size of 0 or
// 1, a short or unreadable control data record, a zero count or frame size, a
// window LZX does not have, or a reset table whose frames shrink or grow beyond the
// buffer crash the process, and a compressed file that reaches past the table's
// frames makes chmlib take frame addresses from whatever bytes follow the table.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "chm/bounded_file_reader.h"
#include "chm/chm_directory_chunk.h"

// The directory entries chm_open looks up to set up decompression.
struct CompressionUnits {
  std::optional<DirectoryListingEntry> resetTable;
  std::optional<DirectoryListingEntry> content;
  std::optional<DirectoryListingEntry> controlData;
};

inline constexpr char kResetTableName[] =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";
inline constexpr char kContentName[] = "::DataSpace/Storage/MSCompressed/Content";
inline constexpr char kControlDataName[] = "::DataSpace/Storage/MSCompressed/ControlData";

// What the compression check found.
struct CompressionVerdict {
  // Empty when chmlib can set up and run its decompressor on these records (or
  // leaves compression off without harm); otherwise what is wrong.
  std::optional<std::string> damage;
  // Without damage: how many bytes of the compressed section can be read with every
  // compressed frame they need inside the file. chmlib does not notice a frame cut
  // off by the end of the file and decompresses whatever its buffer held. No limit
  // (UINT64_MAX) when compression is off or every frame is whole.
  uint64_t readableCompressedBytes = std::numeric_limits<uint64_t>::max();
};

// Checks the records of `units`; `dataOffset` is where content section 0 starts,
// `compressedEnd` the highest end of a compressed file. The reset table's frame
// list, tens of thousands of entries in a large file, is read from the file once
// for both answers.
CompressionVerdict CheckCompression(const BoundedFileReader& file, uint64_t dataOffset,
                                    const CompressionUnits& units, uint64_t compressedEnd);

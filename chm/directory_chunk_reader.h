// Reads the chunks of a CHM directory for the container check. A real directory is
// a few hundred chunks of 4 KiB, all of which the check visits, so it is read from
// the file in one go and decoded in place; a directory too large for that (only a
// hostile header declares one) is read chunk by chunk as the walk reaches them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chm/bounded_file_reader.h"
#include "chm/chm_directory_chunk.h"

struct DirectoryLayout {
  uint64_t chunksOffset = 0;  // file offset of chunk 0
  uint32_t chunkSize = 0;
  uint64_t chunkCount = 0;    // as many as the header's directory length holds
  int32_t rootChunk = -1;     // the index root, or the first listing chunk without an index
};

class DirectoryChunkReader {
 public:
  // Above this many bytes the directory is not held in memory whole.
  static constexpr uint64_t kMaxWholeDirectoryBytes = uint64_t{16} << 20;

  // `readWhole` false: chunk by chunk as asked, for a few lookups, which visit a
  // handful of chunks.
  DirectoryChunkReader(const BoundedFileReader& file, const DirectoryLayout& layout, bool readWhole = true);

  const DirectoryLayout& Layout() const { return layout_; }

  // Chunk `number` decoded; nothing when it lies outside the directory or (partly)
  // past the end of the file. The chunk may refer to this reader's bytes: it must not
  // outlive the reader.
  std::optional<DirectoryChunk> Read(int32_t number) const;
  // The bytes of chunk `number`, on the same terms, undecoded: a view into this
  // reader's bytes, or into `storage` when the directory is read chunk by chunk.
  std::optional<std::string_view> ReadBytes(int32_t number, std::string& storage) const;

 private:
  const BoundedFileReader& file_;
  DirectoryLayout layout_;
  // Every chunk that lies wholly inside the file, when the directory is small enough.
  std::optional<FileBytes> whole_;
};

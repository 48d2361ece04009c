#include "chm/directory_chunk_reader.h"

#include <algorithm>

DirectoryChunkReader::DirectoryChunkReader(const BoundedFileReader& file, const DirectoryLayout& layout)
    : file_(file), layout_(layout) {
  if (layout.chunkSize == 0 || layout.chunkCount > kMaxWholeDirectoryBytes / layout.chunkSize) return;
  // Chunks cut off by the end of the file are left out, as the chunk-by-chunk read
  // would fail on them.
  if (layout.chunksOffset > file.Size()) return;
  const uint64_t available = (file.Size() - layout.chunksOffset) / layout.chunkSize;
  const uint64_t wholeChunks = std::min(layout.chunkCount, available);
  whole_ = file.Read(layout.chunksOffset, wholeChunks * layout.chunkSize);
}

std::optional<DirectoryChunk> DirectoryChunkReader::Read(int32_t number) const {
  if (number < 0 || static_cast<uint64_t>(number) >= layout_.chunkCount) return std::nullopt;
  const uint64_t at = static_cast<uint64_t>(number) * layout_.chunkSize;
  if (whole_) {
    if (at >= whole_->size()) return std::nullopt;
    return DecodeDirectoryChunk(std::string_view(*whole_).substr(static_cast<size_t>(at), layout_.chunkSize));
  }
  std::optional<std::string> bytes = file_.Read(layout_.chunksOffset + at, layout_.chunkSize);
  if (!bytes) return std::nullopt;
  return DecodeDirectoryChunk(std::move(*bytes));
}

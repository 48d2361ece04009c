/*
 * The constructor tries to load the run of chunks in one read. A lookup then checks the chunk
 * number and takes a slice of that buffer or, when there is none, reads the chunk from the file
 * into the caller's string. Read adds only the decoding to what ReadBytes finds.
 */
#include "chm/directory_chunk_reader.h"

#include <algorithm>

DirectoryChunkReader::DirectoryChunkReader(const BoundedFileReader& file, const DirectoryLayout& layout,
                                           bool readWhole)
    : file_(file), layout_(layout) {
  // Dividing the limit avoids a product that could overflow: with 4096-byte chunks, up to 4096
  // chunks pass.
  if (!readWhole || layout.chunkSize == 0 || layout.chunkCount > kMaxWholeDirectoryBytes / layout.chunkSize) return;
  // Chunks cut off by the end of the file are left out, as the chunk-by-chunk read
  // would fail on them.
  if (layout.chunksOffset > file.Size()) return;
  const uint64_t available = (file.Size() - layout.chunksOffset) / layout.chunkSize;
  const uint64_t wholeChunks = std::min(layout.chunkCount, available);
  whole_ = file.ReadBytes(layout.chunksOffset, wholeChunks * layout.chunkSize);
}

std::optional<DirectoryChunk> DirectoryChunkReader::Read(int32_t number) const {
  std::string storage;
  const std::optional<std::string_view> bytes = ReadBytes(number, storage);
  if (!bytes) return std::nullopt;
  if (whole_) return DecodeDirectoryChunk(*bytes);
  // The local string ends with this call, so its bytes are moved along rather than viewed.
  return DecodeDirectoryChunk(std::move(storage));
}

std::optional<std::string_view> DirectoryChunkReader::ReadBytes(int32_t number, std::string& storage) const {
  if (number < 0 || static_cast<uint64_t>(number) >= layout_.chunkCount) return std::nullopt;
  const uint64_t at = static_cast<uint64_t>(number) * layout_.chunkSize;
  if (whole_) {
    // The buffer may hold fewer chunks than chunkCount, and substr throws when its start lies past
    // the end.
    if (at >= whole_->size()) return std::nullopt;
    return whole_->View().substr(static_cast<size_t>(at), layout_.chunkSize);
  }
  std::optional<std::string> bytes = file_.Read(layout_.chunksOffset + at, layout_.chunkSize);
  if (!bytes) return std::nullopt;
  storage = std::move(*bytes);
  return std::string_view(storage);
}

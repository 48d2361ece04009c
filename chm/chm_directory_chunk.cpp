#include "chm/chm_directory_chunk.h"

#include <chm_lib.h>

#include <algorithm>
#include <optional>
#include "little_endian.h"

namespace {

constexpr size_t kListingHeaderSize = 0x14;
constexpr size_t kIndexHeaderSize = 0x08;
constexpr size_t kFreeSpaceAt = 4;

// Walks the bytes of one chunk; every read stops at the chunk's end.
class ChunkCursor {
 public:
  ChunkCursor(std::string_view chunk, size_t position) : chunk_(chunk), position_(position) {}

  size_t position() const { return position_; }

  // chmlib's ENCINT: it shifts in seven bits per byte without any limit, so the
  // value wraps the way an unsigned 64-bit accumulator does.
  std::optional<uint64_t> EncodedInt() {
    uint64_t value = 0;
    while (position_ < chunk_.size()) {
      const auto byte = static_cast<unsigned char>(chunk_[position_++]);
      value = (value << 7) + (byte & 0x7Fu);
      if (byte < 0x80) return value;
    }
    return std::nullopt;
  }

  std::optional<std::string_view> Bytes(uint64_t count) {
    if (count > chunk_.size() - position_) return std::nullopt;
    const std::string_view bytes = chunk_.substr(position_, static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
    return bytes;
  }

 private:
  std::string_view chunk_;
  size_t position_;
};

// Where chmlib stops starting new entries. A free-space value larger than the chunk
// puts that point before the chunk's start, so no entry is read at all.
size_t UsedEnd(std::string_view chunk) {
  const uint32_t freeSpace = U32At(chunk, kFreeSpaceAt);
  return freeSpace > chunk.size() ? 0 : chunk.size() - freeSpace;
}


// Reads one entry's name; nothing when the name ends the scan, which the chunk's
// flags then say why.
std::optional<DirectoryName> ReadName(ChunkCursor& cursor, DirectoryChunk& decoded) {
  const std::optional<uint64_t> length = cursor.EncodedInt();
  if (!length) {
    decoded.entryRunsPastChunk = true;
    return std::nullopt;
  }
  if (*length > CHM_MAX_PATHLEN) {
    decoded.endsAtOverlongName = true;
    return std::nullopt;
  }
  const size_t at = cursor.position();
  const std::optional<std::string_view> stored = cursor.Bytes(*length);
  if (!stored) {
    decoded.entryRunsPastChunk = true;
    return std::nullopt;
  }
  const size_t compared = std::min(stored->find('\0'), stored->size());
  return DirectoryName{static_cast<uint32_t>(at), static_cast<uint32_t>(compared)};
}

void DecodeListing(std::string_view chunk, DirectoryChunk& decoded) {
  ChunkCursor cursor(chunk, kListingHeaderSize);
  const size_t end = UsedEnd(chunk);
  while (cursor.position() < end) {
    const std::optional<DirectoryName> name = ReadName(cursor, decoded);
    if (!name) return;
    const std::optional<uint64_t> section = cursor.EncodedInt();
    const std::optional<uint64_t> start = cursor.EncodedInt();
    const std::optional<uint64_t> length = cursor.EncodedInt();
    if (!section || !start || !length) {
      decoded.entryRunsPastChunk = true;
      return;
    }
    decoded.listing.push_back({*name, *section, *start, *length});
  }
}

void DecodeIndex(std::string_view chunk, DirectoryChunk& decoded) {
  ChunkCursor cursor(chunk, kIndexHeaderSize);
  const size_t end = UsedEnd(chunk);
  while (cursor.position() < end) {
    const std::optional<DirectoryName> name = ReadName(cursor, decoded);
    if (!name) return;
    const std::optional<uint64_t> child = cursor.EncodedInt();
    if (!child) {
      decoded.entryRunsPastChunk = true;
      return;
    }
    decoded.index.push_back({*name, static_cast<int32_t>(static_cast<uint32_t>(*child))});
  }
}

}  // namespace

DirectoryChunk DecodeDirectoryChunk(std::string bytes) {
  DirectoryChunk decoded;
  decoded.bytes = std::move(bytes);
  const std::string_view chunk = decoded.bytes;
  if (chunk.size() >= kListingHeaderSize && chunk.substr(0, 4) == "PMGL") {
    decoded.kind = DirectoryChunkKind::kListing;
    DecodeListing(chunk, decoded);
  } else if (chunk.size() >= kIndexHeaderSize && chunk.substr(0, 4) == "PMGI") {
    decoded.kind = DirectoryChunkKind::kIndex;
    DecodeIndex(chunk, decoded);
  }
  return decoded;
}

int CompareChmNames(std::string_view left, std::string_view right) {
  const auto fold = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
  };
  const size_t common = std::min(left.size(), right.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char a = fold(left[i]);
    const unsigned char b = fold(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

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
    return EncodedInt(value) ? std::optional<uint64_t>(value) : std::nullopt;
  }

  // The same without the optional, for the per-entry hot loop: false when the
  // integer runs past the chunk.
  bool EncodedInt(uint64_t& value) {
    value = 0;
    const size_t size = chunk_.size();
    const char* bytes = chunk_.data();
    while (position_ < size) {
      const auto byte = static_cast<unsigned char>(bytes[position_++]);
      value = (value << 7) + (byte & 0x7Fu);
      if (byte < 0x80) return true;
    }
    return false;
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
  return DirectoryName{static_cast<uint32_t>(at), static_cast<uint32_t>(stored->size())};
}

// A listing entry takes a dozen bytes or more in real files.
constexpr size_t kTypicalEntryBytes = 16;

void DecodeListing(std::string_view chunk, DirectoryChunk& decoded) {
  ChunkCursor cursor(chunk, kListingHeaderSize);
  const size_t end = UsedEnd(chunk);
  decoded.listing.reserve(end / kTypicalEntryBytes);
  while (cursor.position() < end) {
    const std::optional<DirectoryName> name = ReadName(cursor, decoded);
    if (!name) return;
    DirectoryListingEntry& entry = decoded.listing.emplace_back();
    entry.name = *name;
    if (!cursor.EncodedInt(entry.section) || !cursor.EncodedInt(entry.start) || !cursor.EncodedInt(entry.length)) {
      decoded.listing.pop_back();
      decoded.entryRunsPastChunk = true;
      return;
    }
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

void Decode(DirectoryChunk& decoded) {
  const std::string_view chunk = decoded.Bytes();
  if (chunk.size() >= kListingHeaderSize && chunk.substr(0, 4) == "PMGL") {
    decoded.kind = DirectoryChunkKind::kListing;
    DecodeListing(chunk, decoded);
  } else if (chunk.size() >= kIndexHeaderSize && chunk.substr(0, 4) == "PMGI") {
    decoded.kind = DirectoryChunkKind::kIndex;
    DecodeIndex(chunk, decoded);
  }
}

}  // namespace

DirectoryChunk DecodeDirectoryChunk(std::string bytes) {
  DirectoryChunk decoded;
  decoded.ownBytes = std::move(bytes);
  Decode(decoded);
  return decoded;
}

DirectoryChunk DecodeDirectoryChunk(std::string_view bytes) {
  DirectoryChunk decoded;
  decoded.viewedBytes = bytes;
  Decode(decoded);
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

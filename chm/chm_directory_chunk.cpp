#include "chm/chm_directory_chunk.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include "little_endian.h"

namespace {

constexpr size_t kListingHeaderSize = 0x14;
constexpr size_t kIndexHeaderSize = 0x08;
constexpr size_t kFreeSpaceAt = 4;

// Where chmlib stops starting new entries. A free-space value larger than the chunk
// puts that point before the chunk's start, so no entry is read at all.
size_t UsedEnd(std::string_view chunk) {
  const uint32_t freeSpace = U32At(chunk, kFreeSpaceAt);
  return freeSpace > chunk.size() ? 0 : chunk.size() - freeSpace;
}

// A listing entry takes a dozen bytes or more in real files.
constexpr size_t kTypicalEntryBytes = 16;

void Decode(DirectoryChunk& decoded) {
  DirectoryEntryScanner scanner(decoded.Bytes());
  decoded.kind = scanner.Kind();
  if (decoded.kind == DirectoryChunkKind::kListing) {
    decoded.listing.reserve(decoded.Bytes().size() / kTypicalEntryBytes);
    DirectoryListingEntry entry;
    while (scanner.Next(entry)) decoded.listing.push_back(entry);
  } else if (decoded.kind == DirectoryChunkKind::kIndex) {
    DirectoryIndexEntry entry;
    while (scanner.Next(entry)) decoded.index.push_back(entry);
  }
  decoded.entryRunsPastChunk = scanner.EntryRunsPastChunk();
  decoded.endsAtOverlongName = scanner.EndsAtOverlongName();
}

}  // namespace

DirectoryEntryScanner::DirectoryEntryScanner(std::string_view chunk) : chunk_(chunk) {
  if (chunk.size() >= kListingHeaderSize && chunk.substr(0, 4) == "PMGL") {
    kind_ = DirectoryChunkKind::kListing;
    position_ = kListingHeaderSize;
  } else if (chunk.size() >= kIndexHeaderSize && chunk.substr(0, 4) == "PMGI") {
    kind_ = DirectoryChunkKind::kIndex;
    position_ = kIndexHeaderSize;
  } else {
    return;
  }
  usedEnd_ = UsedEnd(chunk);
}

bool DirectoryEntryScanner::Next(DirectoryIndexEntry& entry) {
  if (kind_ != DirectoryChunkKind::kIndex || position_ >= usedEnd_) return false;
  size_t at = position_;
  uint64_t child = 0;
  if (!ReadName(at, entry.name)) return false;
  if (!ReadChmEncodedInt(chunk_, at, child)) return End(entryRunsPastChunk_);
  // chmlib keeps the chunk number in an int.
  entry.child = static_cast<int32_t>(static_cast<uint32_t>(child));
  position_ = at;
  return true;
}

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
  // Names in one directory share long prefixes: bytes that are equal as they stand
  // are equal folded too, so they are passed over eight at a time.
  size_t i = 0;
  for (; common - i >= 8; i += 8) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, left.data() + i, sizeof a);
    std::memcpy(&b, right.data() + i, sizeof b);
    if (a != b) break;
  }
  for (; i < common; ++i) {
    const unsigned char a = fold(left[i]);
    const unsigned char b = fold(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

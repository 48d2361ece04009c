// One chunk of a CHM directory, decoded the way chmlib walks it, so that checks made
// before chmlib sees a file find exactly the entries (and the faults) chmlib would.
//
// chmlib reads a chunk's entries from just after its header while the position is
// before "chunk size - free space", and it reads each entry to its end without
// looking at the chunk's end: an entry that starts inside the used area but runs
// past the chunk makes chmlib read past its buffer. It stops at a name longer than
// CHM_MAX_PATHLEN, so entries after such a name are never reached.
#pragma once

#include <chm_lib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DirectoryChunkKind { kListing, kIndex, kOther };

// Where an entry's stored name lies in its chunk's bytes. Names stay in the chunk so
// that checking a large directory allocates nothing per entry.
struct DirectoryName {
  uint32_t at = 0;
  uint32_t length = 0;
};

// An entry of a listing (PMGL) chunk: where an internal file's bytes are.
struct DirectoryListingEntry {
  DirectoryName name;
  uint64_t section = 0;
  uint64_t start = 0;
  uint64_t length = 0;
};

// An entry of an index (PMGI) chunk: the first name of a chunk one level down.
struct DirectoryIndexEntry {
  DirectoryName name;
  int32_t child = -1;  // chmlib keeps the chunk number as an int
};

// The stored name as chmlib compares it: up to its first NUL.
inline std::string_view ComparedName(std::string_view chunk, DirectoryName name) {
  const std::string_view stored = chunk.substr(name.at, name.length);
  return stored.substr(0, std::min(stored.find('\0'), stored.size()));
}

struct DirectoryChunk {
  DirectoryChunkKind kind = DirectoryChunkKind::kOther;
  // The chunk's bytes: its own copy, or a view into bytes that outlive it.
  std::string ownBytes;
  std::string_view viewedBytes;
  std::vector<DirectoryListingEntry> listing;
  std::vector<DirectoryIndexEntry> index;
  // An entry chmlib would read runs past the end of the chunk.
  bool entryRunsPastChunk = false;
  // The scan ended at a name longer than chmlib accepts; an index lookup that gets
  // that far finds nothing.
  bool endsAtOverlongName = false;

  std::string_view Bytes() const { return ownBytes.empty() ? viewedBytes : std::string_view(ownBytes); }

  // The name as chmlib compares it: up to its first NUL.
  std::string_view NameOf(DirectoryName name) const { return ComparedName(Bytes(), name); }
};

// Reads a chunk's entries one at a time, in chmlib's order, without storing them:
// the container check visits every entry of a directory once, and a lookup stops
// at the entry it wants. Call the Next that fits Kind(); the scan ends at the first
// false, and then the flags below say why (neither: the used area ended).
class DirectoryEntryScanner {
 public:
  // `chunk` must outlive the scanner.
  explicit DirectoryEntryScanner(std::string_view chunk);

  DirectoryChunkKind Kind() const { return kind_; }
  bool Next(DirectoryListingEntry& entry);  // inline, below
  bool Next(DirectoryIndexEntry& entry);
  bool EntryRunsPastChunk() const { return entryRunsPastChunk_; }
  bool EndsAtOverlongName() const { return endsAtOverlongName_; }
  std::string_view NameOf(DirectoryName name) const { return ComparedName(chunk_, name); }

 private:
  // Skips the name of the entry at `at`; false when it ends the scan.
  bool ReadName(size_t& at, DirectoryName& name);
  // Ends the scan for the reason `why` names; false, for the caller to return.
  bool End(bool& why) {
    why = true;
    usedEnd_ = 0;
    return false;
  }

  std::string_view chunk_;
  size_t position_ = 0;
  size_t usedEnd_ = 0;
  DirectoryChunkKind kind_ = DirectoryChunkKind::kOther;
  bool entryRunsPastChunk_ = false;
  bool endsAtOverlongName_ = false;
};

// chmlib's ENCINT: it shifts in seven bits per byte without any limit, so the value
// wraps the way an unsigned 64-bit accumulator does. False, with `at` unmoved, when
// the integer runs past the chunk. `at` is the caller's local: a position kept in a
// member would be stored at every byte, since the chunk's chars may alias it.
inline bool ReadChmEncodedInt(std::string_view chunk, size_t& at, uint64_t& value) {
  const char* bytes = chunk.data();
  const size_t size = chunk.size();
  uint64_t accumulated = 0;
  for (size_t next = at; next < size;) {
    const auto byte = static_cast<unsigned char>(bytes[next++]);
    accumulated = (accumulated << 7) + (byte & 0x7Fu);
    if (byte < 0x80) {
      at = next;
      value = accumulated;
      return true;
    }
  }
  return false;
}

// The scan of a listing entry is defined here, in the header, so that the container
// check's loop over every entry of a directory (tens of thousands in a large file)
// compiles into one piece, its position and the entry's fields kept in registers.
inline bool DirectoryEntryScanner::ReadName(size_t& at, DirectoryName& name) {
  uint64_t length = 0;
  if (!ReadChmEncodedInt(chunk_, at, length)) return End(entryRunsPastChunk_);
  if (length > CHM_MAX_PATHLEN) return End(endsAtOverlongName_);
  if (length > chunk_.size() - at) return End(entryRunsPastChunk_);
  name = {static_cast<uint32_t>(at), static_cast<uint32_t>(length)};
  at += static_cast<size_t>(length);
  return true;
}

inline bool DirectoryEntryScanner::Next(DirectoryListingEntry& entry) {
  if (kind_ != DirectoryChunkKind::kListing || position_ >= usedEnd_) return false;
  size_t at = position_;
  if (!ReadName(at, entry.name)) return false;
  if (!ReadChmEncodedInt(chunk_, at, entry.section) || !ReadChmEncodedInt(chunk_, at, entry.start) ||
      !ReadChmEncodedInt(chunk_, at, entry.length)) {
    return End(entryRunsPastChunk_);
  }
  position_ = at;
  return true;
}

// Decodes a chunk that keeps its bytes.
DirectoryChunk DecodeDirectoryChunk(std::string chunk);
// Decodes a chunk whose bytes stay where they are; they must outlive the result.
DirectoryChunk DecodeDirectoryChunk(std::string_view chunk);

// strcasecmp in the C locale (A-Z folded), which orders chmlib's lookups.
int CompareChmNames(std::string_view left, std::string_view right);

// One chunk of a CHM directory, decoded the way chmlib walks it, so that checks made
// before chmlib sees a file find exactly the entries (and the faults) chmlib would.
//
// chmlib reads a chunk's entries from just after its header while the position is
// before "chunk size - free space", and it reads each entry to its end without
// looking at the chunk's end: an entry that starts inside the used area but runs
// past the chunk makes chmlib read past its buffer. It stops at a name longer than
// CHM_MAX_PATHLEN, so entries after such a name are never reached.
#pragma once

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
  std::string_view NameOf(DirectoryName name) const {
    const std::string_view stored = Bytes().substr(name.at, name.length);
    return stored.substr(0, std::min(stored.find('\0'), stored.size()));
  }
};

// Decodes a chunk that keeps its bytes.
DirectoryChunk DecodeDirectoryChunk(std::string chunk);
// Decodes a chunk whose bytes stay where they are; they must outlive the result.
DirectoryChunk DecodeDirectoryChunk(std::string_view chunk);

// strcasecmp in the C locale (A-Z folded), which orders chmlib's lookups.
int CompareChmNames(std::string_view left, std::string_view right);

// One chunk of a CHM directory, decoded the way chmlib walks it, so that checks made
// before chmlib sees a file find exactly the entries (and the faults) chmlib would.
//
// chmlib reads a chunk's entries from just after its header while the position is
// before "chunk size - free space", and it reads each entry to its end without
// looking at the chunk's end: an entry that starts inside the used area but runs
// past the chunk makes chmlib read past its buffer. It stops at a name longer than
// CHM_MAX_PATHLEN, so entries after such a name are never reached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DirectoryChunkKind { kListing, kIndex, kOther };

// Where an entry's name lies in its chunk's bytes, as chmlib compares it: up to the
// first NUL. Names stay in the chunk so that checking a large directory allocates
// nothing per entry.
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
  std::string bytes;
  std::vector<DirectoryListingEntry> listing;
  std::vector<DirectoryIndexEntry> index;
  // An entry chmlib would read runs past the end of the chunk.
  bool entryRunsPastChunk = false;
  // The scan ended at a name longer than chmlib accepts; an index lookup that gets
  // that far finds nothing.
  bool endsAtOverlongName = false;

  std::string_view NameOf(DirectoryName name) const {
    return std::string_view(bytes).substr(name.at, name.length);
  }
};

DirectoryChunk DecodeDirectoryChunk(std::string chunk);

// strcasecmp in the C locale (A-Z folded), which orders chmlib's lookups.
int CompareChmNames(std::string_view left, std::string_view right);

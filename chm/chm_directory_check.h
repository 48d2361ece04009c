// Checks, before chmlib opens a file, the directory chmlib's lookups will walk: the
// index chunks a lookup can reach from the root, and the listing chunks below them.
// chmlib follows whatever chunk numbers the index holds, without a bound on the
// number of steps and without looking at the directory's size, and reads each
// chunk's entries to their end; so a loop among index chunks hangs every lookup
// that enters it, a chunk number outside the directory makes chmlib read other
// bytes of the file as a chunk, and an entry running past its chunk makes it read
// past its buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chm/chm_directory_chunk.h"
#include "chm/directory_chunk_reader.h"


// What the walk learnt that the compression check needs.
struct DirectoryFacts {
  // The highest end (start + length) of a non-empty file in the compressed section,
  // in bytes of uncompressed data; saturates instead of wrapping.
  uint64_t compressedEnd = 0;
  // The same for the files of content section 0, which holds the compressed
  // section itself: how far into the file the content reaches.
  uint64_t section0End = 0;
};

// Empty when every chunk a lookup can reach is sound; otherwise what is wrong.
// Chunks that lie (partly) past the end of the file are passed over: chmlib cannot
// read them either and its lookup simply fails there.
std::optional<std::string> CheckDirectoryTree(const DirectoryChunkReader& chunks, DirectoryFacts& facts);

// The entry chmlib's lookup of `name` finds, following the same path through the
// index. Meant for a directory CheckDirectoryTree accepted.
std::optional<DirectoryListingEntry> LookUpDirectoryEntry(const DirectoryChunkReader& chunks,
                                                          const std::string& name);

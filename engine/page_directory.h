// Where the pages of one open CHM file lie, found in its directory read once.
//
// chmlib's resolver reads the directory from the file again for every name, chunk
// by chunk down its index; a search that summarises thousands of pages of a large
// file spent a sixth of its time there. This reads the directory in one go through
// the bounds-checked reader of the container check, decodes each chunk the first
// time a lookup reaches it, and follows the index exactly as chmlib does (names
// compared case-insensitively, A-Z only), so every page resolves to the entry
// chm_resolve_object would give. Lives for one pass over one file's results.
#pragma once

#include <chm_lib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "chm/bounded_file_reader.h"
#include "chm/chm_directory_chunk.h"
#include "chm/directory_chunk_reader.h"
#include "chmfile.h"

class PageDirectory {
 public:
  // Reads the directory of the CHM file `openFile` has open, through its descriptor;
  // `openFile` must stay open while this object is used. A directory that cannot be
  // read here leaves every lookup to chmlib.
  // `expectedLookups`: how many pages will be looked up; a few are found chunk by
  // chunk, many through the directory read in one go.
  explicit PageDirectory(const CHMFile& openFile, size_t expectedLookups = kWholeDirectoryLookups);
  static constexpr size_t kWholeDirectoryLookups = 64;
  PageDirectory(const PageDirectory&) = delete;
  PageDirectory& operator=(const PageDirectory&) = delete;

  // What CHMIntruder::FindPage gives for `topicPath` in the file: where the page
  // lies, false when there is no such page or the path names a folder.
  bool FindPage(const std::u16string& topicPath, chmUnitInfo& page);

  // Whether lookups use the directory read here rather than chmlib's resolver.
  bool ReadsOwnDirectory() const { return chunks_.has_value(); }

 private:
  // Decoded chunks are kept up to this many; a hostile directory of huge chunks
  // cannot make the cache grow without bound.
  static constexpr size_t kMaxChunksKept = 4096;

  bool FindStoredName(const std::string& name, chmUnitInfo& page);
  // The chunk holding the entry chmlib would find for `name`, which goes to `found`.
  const DirectoryChunk* LookUp(const std::string& name, DirectoryListingEntry& found);
  // A decoded chunk, and whether its entries are in the order chmlib's compares
  // assume, which lets a lookup bisect instead of scanning: in such a chunk both
  // give the entry chmlib's scan gives.
  struct DecodedChunk {
    std::optional<DirectoryChunk> chunk;
    bool ordered = false;
  };
  const DecodedChunk* Chunk(int32_t number);

  const CHMFile& file_;
  BoundedFileReader reader_;
  std::optional<DirectoryChunkReader> chunks_;
  std::unordered_map<int32_t, DecodedChunk> decoded_;
};

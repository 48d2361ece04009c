#include "engine/page_directory.h"

#include <algorithm>
#include <cstring>

#include "little_endian.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "topics/chm_intruder.h"

namespace {

constexpr int32_t kNoChunk = -1;
constexpr uint64_t kItsfHeaderSize = 0x60;
constexpr uint64_t kItspHeaderSize = 0x54;

// Where chm_open finds the directory: the ITSF header names the ITSP header, which
// gives the chunk size and where a lookup starts. Only for a file that passed the
// container check, which refuses the headers chmlib would misread.
std::optional<DirectoryLayout> ReadDirectoryLayout(const BoundedFileReader& file) {
  const std::optional<std::string> itsf = file.Read(0, kItsfHeaderSize);
  if (!itsf || itsf->compare(0, 4, "ITSF") != 0) return std::nullopt;
  const uint64_t directoryOffset = U64At(*itsf, 0x48);
  const uint64_t directoryLength = U64At(*itsf, 0x50);
  const std::optional<std::string> itsp = file.Read(directoryOffset, kItspHeaderSize);
  if (!itsp || itsp->compare(0, 4, "ITSP") != 0) return std::nullopt;
  DirectoryLayout layout;
  layout.chunkSize = U32At(*itsp, 0x10);
  if (layout.chunkSize == 0 || directoryLength < kItspHeaderSize) return std::nullopt;
  layout.chunksOffset = directoryOffset + kItspHeaderSize;
  layout.chunkCount = (directoryLength - kItspHeaderSize) / layout.chunkSize;
  const int32_t indexRoot = I32At(*itsp, 0x1C);
  // Without an index chmlib starts at the first listing chunk.
  layout.rootChunk = indexRoot <= -1 ? I32At(*itsp, 0x20) : indexRoot;
  return layout;
}

// Result URLs give topic paths without the leading "/" of every stored name.
std::u16string InternalPath(const std::u16string& topicPath) {
  if (!topicPath.empty() && topicPath.front() == u'/') return topicPath;
  return u"/" + topicPath;
}

// chmlib's choice of the next chunk down the index: the child of the last entry
// whose name does not sort after `name`.
int32_t NextChunk(const DirectoryChunk& chunk, const std::string& name) {
  int32_t next = kNoChunk;
  for (const DirectoryIndexEntry& entry : chunk.index) {
    if (CompareChmNames(chunk.NameOf(entry.name), name) > 0) return next;
    next = entry.child;
  }
  return chunk.endsAtOverlongName ? kNoChunk : next;
}

}  // namespace

PageDirectory::PageDirectory(const CHMFile& file_) : file(file_) {
  if (!file.IsOpen() || !reader.Open(platform::PathToNative(file.GetChmPath()))) return;
  const std::optional<DirectoryLayout> layout = ReadDirectoryLayout(reader);
  if (layout) chunks.emplace(reader, *layout);
}

bool PageDirectory::FindPage(const std::u16string& topicPath, chmUnitInfo& page) {
  if (!chunks) return CHMIntruder::FindPage(file, topicPath, page);
  // The names chmlib would be asked for: the path in the file's code page, then, when
  // that differs, in UTF-8.
  const std::u16string path = InternalPath(topicPath);
  const std::string inCodePage = platform::EncodeCodePage(path, platform::CodePageForLcid(file.GetLcid()));
  bool found = FindStoredName(inCodePage, page);
  if (!found) {
    const std::string utf8 = platform::Utf16ToUtf8(path);
    found = utf8 != inCodePage && FindStoredName(utf8, page);
  }
  // A folder entry (its name ends with "/") is no page.
  const size_t length = found ? std::strlen(page.path) : 0;
  return length > 0 && page.path[length - 1] != '/';
}

bool PageDirectory::FindStoredName(const std::string& name, chmUnitInfo& page) {
  if (name.empty() || name.size() > CHM_MAX_PATHLEN || name.find('\0') != std::string::npos) return false;
  DirectoryListingEntry entry;
  const DirectoryChunk* chunk = LookUp(name, entry);
  if (chunk == nullptr) return false;
  page = chmUnitInfo{};
  page.start = entry.start;
  page.length = entry.length;
  page.space = static_cast<int>(entry.section);
  const std::string_view stored = chunk->NameOf(entry.name);
  std::memcpy(page.path, stored.data(), std::min<size_t>(stored.size(), CHM_MAX_PATHLEN));
  return true;
}

// The walk of chm_resolve_object: down the index from the root to a listing chunk,
// then the first entry of that chunk with the name.
const DirectoryChunk* PageDirectory::LookUp(const std::string& name, DirectoryListingEntry& found) {
  int32_t current = chunks->Layout().rootChunk;
  // A sound index has no loop, so a lookup takes at most one step per chunk; the
  // bound also ends the walk in a file that changed since it was checked.
  for (uint64_t steps = 0; current != kNoChunk && steps <= chunks->Layout().chunkCount; ++steps) {
    const DirectoryChunk* chunk = Chunk(current);
    if (chunk == nullptr) return nullptr;
    if (chunk->kind == DirectoryChunkKind::kIndex) {
      current = NextChunk(*chunk, name);
      continue;
    }
    if (chunk->kind != DirectoryChunkKind::kListing) return nullptr;
    for (const DirectoryListingEntry& entry : chunk->listing) {
      if (CompareChmNames(chunk->NameOf(entry.name), name) == 0) {
        found = entry;
        return chunk;
      }
    }
    return nullptr;
  }
  return nullptr;
}

const DirectoryChunk* PageDirectory::Chunk(int32_t number) {
  auto known = decoded.find(number);
  if (known == decoded.end()) {
    if (decoded.size() >= kMaxChunksKept) decoded.clear();
    known = decoded.emplace(number, chunks->Read(number)).first;
  }
  return known->second ? &*known->second : nullptr;
}

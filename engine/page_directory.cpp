#include "engine/page_directory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "chm/chm_container_check.h"
#include "platform/code_page.h"
#include "platform/wide_string.h"
#include "topics/chm_intruder.h"

namespace {

constexpr int32_t kNoChunk = -1;

// Result URLs give topic paths without the leading "/" of every stored name.
std::u16string InternalPath(const std::u16string& topicPath) {
  if (!topicPath.empty() && topicPath.front() == u'/') return topicPath;
  return u"/" + topicPath;
}

template <typename Entries>
bool IsOrdered(const DirectoryChunk& chunk, const Entries& entries) {
  return std::is_sorted(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    return CompareChmNames(chunk.NameOf(a.name), chunk.NameOf(b.name)) < 0;
  });
}

// chmlib's choice of the next chunk down the index: the child of the last entry
// whose name does not sort after `name`, among those before the first that does;
// none when there is no such entry, or when the scan stopped at an overlong name
// before finding one that sorts after.
int32_t NextChunk(const DirectoryChunk& chunk, bool ordered, const std::string& name) {
  const auto& index = chunk.index;
  const auto after = [&](const DirectoryIndexEntry& entry) { return CompareChmNames(chunk.NameOf(entry.name), name) > 0; };
  const auto firstAfter = ordered ? std::partition_point(index.begin(), index.end(), std::not_fn(after))
                                  : std::find_if(index.begin(), index.end(), after);
  if (firstAfter == index.end() && chunk.endsAtOverlongName) return kNoChunk;
  return firstAfter == index.begin() ? kNoChunk : std::prev(firstAfter)->child;
}

// chmlib's scan of a listing chunk: its first entry with the name.
const DirectoryListingEntry* FindInListing(const DirectoryChunk& chunk, bool ordered, const std::string& name) {
  const auto& listing = chunk.listing;
  const auto compare = [&](const DirectoryListingEntry& entry) { return CompareChmNames(chunk.NameOf(entry.name), name); };
  const auto found = ordered ? std::partition_point(listing.begin(), listing.end(),
                                                    [&](const DirectoryListingEntry& e) { return compare(e) < 0; })
                             : std::find_if(listing.begin(), listing.end(),
                                            [&](const DirectoryListingEntry& e) { return compare(e) == 0; });
  return found != listing.end() && compare(*found) == 0 ? &*found : nullptr;
}

}  // namespace

// Read through the descriptor chmlib's file was opened from, not by path: a file put
// in its place since cannot change what is read here. The file passed the container
// check, so its layout is one the check walked.
PageDirectory::PageDirectory(const CHMFile& openFile, size_t expectedLookups) : file_(openFile) {
  if (!file_.IsOpen() || !reader_.OpenDescriptor(file_.GetDescriptor())) return;
  DirectoryLayout layout;
  if (ReadChmDirectoryLayout(reader_, layout) && layout.chunkCount > 0) {
    chunks_.emplace(reader_, layout, expectedLookups >= kWholeDirectoryLookups);
  }
}

bool PageDirectory::FindPage(const std::u16string& topicPath, chmUnitInfo& page) {
  if (!chunks_) return CHMIntruder::FindPage(file_, topicPath, page);
  // The names chmlib would be asked for: the path in the file's code page, then, when
  // that differs, in UTF-8.
  const std::u16string path = InternalPath(topicPath);
  const std::string inCodePage = platform::EncodeCodePage(path, platform::CodePageForLcid(file_.GetLcid()));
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
  int32_t current = chunks_->Layout().rootChunk;
  // A sound index has no loop, so a lookup takes at most one step per chunk; the
  // bound also ends the walk in a file that changed since it was checked.
  for (uint64_t steps = 0; current != kNoChunk && steps <= chunks_->Layout().chunkCount; ++steps) {
    const DecodedChunk* decodedChunk = Chunk(current);
    if (decodedChunk == nullptr) return nullptr;
    const DirectoryChunk& chunk = *decodedChunk->chunk;
    if (chunk.kind == DirectoryChunkKind::kIndex) {
      current = NextChunk(chunk, decodedChunk->ordered, name);
      continue;
    }
    if (chunk.kind != DirectoryChunkKind::kListing) return nullptr;
    const DirectoryListingEntry* entry = FindInListing(chunk, decodedChunk->ordered, name);
    if (entry == nullptr) return nullptr;
    found = *entry;
    return &chunk;
  }
  return nullptr;
}

const PageDirectory::DecodedChunk* PageDirectory::Chunk(int32_t number) {
  auto known = decoded_.find(number);
  if (known == decoded_.end()) {
    if (decoded_.size() >= kMaxChunksKept) decoded_.clear();
    DecodedChunk fresh{chunks_->Read(number)};
    if (fresh.chunk) fresh.ordered = IsOrdered(*fresh.chunk, fresh.chunk->listing) && IsOrdered(*fresh.chunk, fresh.chunk->index);
    known = decoded_.emplace(number, std::move(fresh)).first;
  }
  return known->second.chunk ? &known->second : nullptr;
}

#include "chm/chm_directory_check.h"

#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// No real help file comes near this many directory chunks (a large one has a few
// dozen); the limit only keeps the walk's bookkeeping small on a hostile file.
constexpr size_t kMaxChunksWalked = size_t{1} << 20;
constexpr int32_t kNoChunk = -1;

std::string ChunkName(int32_t number) { return "directory chunk " + std::to_string(number); }

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The whole chunk is scanned before any entry is judged, so that an entry running
// past the chunk is what gets reported even when an earlier entry names a section
// that does not exist.
std::optional<std::string> CheckListing(int32_t number, DirectoryEntryScanner& scanner, DirectoryFacts& facts) {
  std::optional<uint64_t> unknownSection;
  DirectoryListingEntry entry;
  while (scanner.Next(entry)) {
    // A CHM file has two content sections; chmlib reads every section but 0 as
    // compressed, even while its decompression state is still unset.
    if (entry.section > 1) {
      if (!unknownSection) unknownSection = entry.section;
      continue;
    }
    if (entry.length == 0) continue;
    const uint64_t end = SaturatingAdd(entry.start, entry.length);
    uint64_t& sectionEnd = entry.section == 1 ? facts.compressedEnd : facts.section0End;
    if (end > sectionEnd) sectionEnd = end;
  }
  if (scanner.EntryRunsPastChunk()) return ChunkName(number) + ": an entry runs past the chunk's end";
  if (unknownSection) {
    return ChunkName(number) + ": an entry names content section " + std::to_string(*unknownSection);
  }
  return std::nullopt;
}

// Depth-first walk of the index with an explicit stack; a chunk still on the stack
// that is reached again closes a loop.
class TreeWalk {
 public:
  TreeWalk(const DirectoryChunkReader& chunks, DirectoryFacts& facts)
      : chunks_(chunks), layout_(chunks.Layout()), facts_(facts) {}

  std::optional<std::string> Run() {
    if (auto fault = Enter(layout_.rootChunk)) return fault;
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.nextChild == frame.children.size()) {
        state_[frame.chunk] = State::kDone;
        stack_.pop_back();
        continue;
      }
      const int32_t child = frame.children[frame.nextChild++];
      const int32_t parent = frame.chunk;
      if (child == kNoChunk) continue;  // chmlib's lookup ends there
      if (child < 0 || static_cast<uint64_t>(child) >= layout_.chunkCount) {
        return ChunkName(parent) + " points to chunk " + std::to_string(child) +
               ", outside the directory's " + std::to_string(layout_.chunkCount) + " chunks";
      }
      const auto seen = state_.find(child);
      if (seen != state_.end() && seen->second == State::kOnStack) {
        return "the directory's index chunks form a loop through chunk " + std::to_string(child);
      }
      if (seen != state_.end()) continue;
      if (auto fault = Enter(child)) return fault;
    }
    return std::nullopt;
  }

 private:
  enum class State { kOnStack, kDone };
  struct Frame {
    int32_t chunk;
    std::vector<int32_t> children;
    size_t nextChild = 0;
  };

  std::optional<std::string> Enter(int32_t number) {
    if (state_.size() >= kMaxChunksWalked) return std::string("the directory has too many chunks");
    const std::optional<std::string_view> bytes = chunks_.ReadBytes(number, storage_);
    DirectoryEntryScanner scanner(bytes.value_or(std::string_view()));
    if (scanner.Kind() == DirectoryChunkKind::kOther) {
      state_[number] = State::kDone;  // chmlib's lookup fails cleanly there
      return std::nullopt;
    }
    if (scanner.Kind() == DirectoryChunkKind::kListing) {
      state_[number] = State::kDone;
      return CheckListing(number, scanner, facts_);
    }
    Frame frame{number, {}, 0};
    DirectoryIndexEntry entry;
    while (scanner.Next(entry)) frame.children.push_back(entry.child);
    if (scanner.EntryRunsPastChunk()) return ChunkName(number) + ": an entry runs past the chunk's end";
    state_[number] = State::kOnStack;
    stack_.push_back(std::move(frame));
    return std::nullopt;
  }

  const DirectoryChunkReader& chunks_;
  const DirectoryLayout& layout_;
  DirectoryFacts& facts_;
  std::unordered_map<int32_t, State> state_;
  std::vector<Frame> stack_;
  std::string storage_;  // a chunk's bytes when the directory is read chunk by chunk
};

// chmlib's choice of the next chunk: the child of the last entry whose name does not
// sort after `name`; none when even the first one does, or when the scan stopped at
// an overlong name before finding a later one.
int32_t NextChunk(DirectoryEntryScanner& scanner, const std::string& name) {
  int32_t next = kNoChunk;
  DirectoryIndexEntry entry;
  while (scanner.Next(entry)) {
    if (CompareChmNames(scanner.NameOf(entry.name), name) > 0) return next;
    next = entry.child;
  }
  return scanner.EndsAtOverlongName() ? kNoChunk : next;
}

// chmlib's scan of a listing chunk: its first entry with the name.
std::optional<DirectoryListingEntry> FindInListing(DirectoryEntryScanner& scanner, const std::string& name) {
  DirectoryListingEntry entry;
  while (scanner.Next(entry)) {
    if (CompareChmNames(scanner.NameOf(entry.name), name) == 0) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckDirectoryTree(const DirectoryChunkReader& chunks, DirectoryFacts& facts) {
  const DirectoryLayout& layout = chunks.Layout();
  if (layout.rootChunk < 0 || static_cast<uint64_t>(layout.rootChunk) >= layout.chunkCount) {
    return "the directory's root chunk " + std::to_string(layout.rootChunk) + " lies outside its " +
           std::to_string(layout.chunkCount) + " chunks";
  }
  return TreeWalk(chunks, facts).Run();
}

std::optional<DirectoryListingEntry> LookUpDirectoryEntry(const DirectoryChunkReader& chunks,
                                                          const std::string& name) {
  const DirectoryLayout& layout = chunks.Layout();
  int32_t current = layout.rootChunk;
  // An accepted index has no loop, so a lookup takes at most one step per chunk.
  std::string storage;
  for (uint64_t steps = 0; current != kNoChunk && steps <= layout.chunkCount; ++steps) {
    const std::optional<std::string_view> bytes = chunks.ReadBytes(current, storage);
    if (!bytes) return std::nullopt;
    DirectoryEntryScanner scanner(*bytes);
    if (scanner.Kind() == DirectoryChunkKind::kIndex) {
      current = NextChunk(scanner, name);
      continue;
    }
    if (scanner.Kind() != DirectoryChunkKind::kListing) return std::nullopt;
    return FindInListing(scanner, name);
  }
  return std::nullopt;
}

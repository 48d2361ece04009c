#include "support/chm_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/chm_bytes.h"

namespace testing_support {
namespace {

constexpr std::uint32_t kItsfHeaderSize = 0x60;
constexpr std::uint32_t kHeaderSection0Size = 0x18;
constexpr std::uint32_t kItspHeaderSize = 0x54;
constexpr std::size_t kListingHeaderSize = 0x14;
constexpr std::size_t kIndexHeaderSize = 0x08;
constexpr std::uint32_t kLanguageEnglishUs = 0x409;
constexpr std::int32_t kNone = -1;

// One quick-reference offset per this many entries. chmlib ignores the area, but
// writing it keeps each chunk's free-space field honest.
constexpr std::uint32_t kQuickRefDensity = 2;
// The ITSP header stores the exponent, not the interval: a density of 2 means 1 + 2^2 = 5 entries
// per quick-reference offset.
constexpr std::size_t kQuickRefInterval = 1 + (std::size_t{1} << kQuickRefDensity);

struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::array<std::uint8_t, 8> data4;
};

constexpr Guid kItsfDirectoryGuid{0x7C01FD10, 0x7BAA, 0x11D0, {0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC}};
constexpr Guid kItsfStreamGuid{0x7C01FD11, 0x7BAA, 0x11D0, {0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC}};
constexpr Guid kItspSystemGuid{0x5D02926A, 0x212E, 0x11D0, {0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC}};

// The first three fields are written as little-endian integers and the last eight bytes in array
// order, so a data1 of 0x7C01FD10 becomes 10 FD 01 7C.
void AppendGuid(std::string& out, const Guid& guid) {
  AppendU32(out, guid.data1);
  AppendU16(out, guid.data2);
  AppendU16(out, guid.data3);
  for (const std::uint8_t byte : guid.data4) AppendU8(out, byte);
}

// Works on unsigned values so that bytes above 0x7F sort after ASCII even where char is signed,
// and avoids the locale, which could change the order.
unsigned char FoldAsciiCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Returns -1, 0 or 1. When one name is a prefix of the other, the shorter comes first, so "/a"
// precedes "/A.htm".
int CompareNoCase(const std::string& left, const std::string& right) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char a = FoldAsciiCase(left[i]);
    const unsigned char b = FoldAsciiCase(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

struct NamedEntry {
  std::string name;
  std::string encoded;  // the entry exactly as it is stored in its chunk
};

// Stores the name's length in bytes, the name without a terminator, then section, offset and
// length as ENCINTs. A length of 300 takes two bytes, 82 2C, because 300 = 2 * 128 + 44.
std::string EncodeListingEntry(const std::string& name, const ChmWriter::Location& location) {
  std::string entry;
  AppendEncInt(entry, name.size());
  entry += name;
  AppendEncInt(entry, location.section);
  AppendEncInt(entry, location.offset);
  AppendEncInt(entry, location.length);
  return entry;
}

std::string EncodeIndexEntry(const std::string& first_name, std::uint32_t chunk_number) {
  std::string entry;
  AppendEncInt(entry, first_name.size());
  entry += first_name;
  AppendEncInt(entry, chunk_number);
  return entry;
}

// Two bytes for the entry count plus two per offset. The first entry needs no offset, so 1 to 5
// entries take 2 bytes, 6 take 4 and 11 take 6. This must match the number of offsets FinishChunk
// collects.
std::size_t QuickRefAreaSize(std::size_t entry_count) {
  const std::size_t offsets = entry_count == 0 ? 0 : (entry_count - 1) / kQuickRefInterval;
  return 2 * offsets + 2;
}

// Consecutive runs of entries that each fit one chunk after a header of
// `header_size` bytes; always at least one run, so an empty directory still has its
// one listing chunk.
std::vector<std::span<const NamedEntry>> PackIntoChunks(std::span<const NamedEntry> entries,
                                                        std::size_t header_size) {
  // The spans only borrow from `entries`, so the caller has to keep that storage alive and
  // unchanged while it uses the runs.
  std::vector<std::span<const NamedEntry>> runs;
  std::size_t begin = 0;
  std::size_t used = header_size;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t count_with_this = i - begin + 1;
    const std::size_t needed = used + entries[i].encoded.size() + QuickRefAreaSize(count_with_this);
    // The size test includes the quick-reference area as it would be with this entry added. The `i
    // > begin` condition keeps a run from being closed while empty; a lone entry always fits, as
    // CheckPath limits names to 512 bytes.
    if (needed > ChmWriter::kChunkSize && i > begin) {
      runs.push_back(entries.subspan(begin, i - begin));
      begin = i;
      used = header_size;
    }
    used += entries[i].encoded.size();
  }
  runs.push_back(entries.subspan(begin));
  return runs;
}

// Appends the run's entries to `chunk` (which holds just its header so far), fills
// in the free-space field at offset 4 and closes the chunk with its quick-reference
// area, which grows backwards from the chunk's end.
std::string FinishChunk(std::string chunk, std::span<const NamedEntry> run) {
  const std::size_t header_size = chunk.size();
  std::vector<std::uint16_t> quick_refs;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (i != 0 && i % kQuickRefInterval == 0) {
      // Offsets count from the first entry, not from the start of the chunk, which is why the
      // header size is subtracted.
      quick_refs.push_back(static_cast<std::uint16_t>(chunk.size() - header_size));
    }
    chunk += run[i].encoded;
  }
  // Has to happen before the resize below, while chunk.size() still marks the end of the entries.
  // The free space therefore includes the quick-reference area.
  PutU32At(chunk, 4, static_cast<std::uint32_t>(ChmWriter::kChunkSize - chunk.size()));
  chunk.resize(ChmWriter::kChunkSize - QuickRefAreaSize(run.size()), '\0');
  // Written in reverse so that the offset of entry 5 lies directly before the count, that of entry
  // 10 before it, and so on towards the entries.
  for (auto it = quick_refs.rbegin(); it != quick_refs.rend(); ++it) AppendU16(chunk, *it);
  AppendU16(chunk, static_cast<std::uint16_t>(run.size()));
  return chunk;
}

// The fields appended here must total kListingHeaderSize, the space PackIntoChunks reserved.
// `previous` and `next` are chunk numbers, with kNone at the ends of the chain.
std::string MakeListingChunk(std::span<const NamedEntry> run, std::int32_t previous, std::int32_t next) {
  std::string header = "PMGL";
  AppendU32(header, 0);  // free space, filled in by FinishChunk
  AppendU32(header, 0);
  AppendI32(header, previous);
  AppendI32(header, next);
  return FinishChunk(std::move(header), run);
}

std::string MakeIndexChunk(std::span<const NamedEntry> run) {
  std::string header = "PMGI";
  AppendU32(header, 0);  // free space, filled in by FinishChunk
  return FinishChunk(std::move(header), run);
}

// The position of a chunk in `chunks` is its number in the file. `depth` counts the listing level
// too, so a directory without an index has depth 1 and root kNone.
struct Directory {
  std::vector<std::string> chunks;
  std::int32_t index_root = kNone;
  std::int32_t first_listing = 0;
  std::int32_t last_listing = 0;
  std::uint32_t depth = 1;
};

// Listing chunks first (numbered from 0 and chained), then the index levels above
// them, each level naming the first entry of every chunk below it, until one chunk
// (the root) remains.
Directory BuildDirectory(const std::vector<NamedEntry>& entries) {
  Directory directory;
  const auto runs = PackIntoChunks(entries, kListingHeaderSize);
  const auto listing_count = static_cast<std::int32_t>(runs.size());
  std::vector<NamedEntry> keys;
  for (std::int32_t i = 0; i < listing_count; ++i) {
    const std::int32_t next = i + 1 < listing_count ? i + 1 : kNone;
    // For the first chunk i - 1 is -1, which is the same value as kNone.
    directory.chunks.push_back(MakeListingChunk(runs[static_cast<std::size_t>(i)], i - 1, next));
    // An empty directory yields one empty run, which has no first name to use as a key.
    if (!runs[static_cast<std::size_t>(i)].empty()) {
      const std::string& first = runs[static_cast<std::size_t>(i)].front().name;
      keys.push_back({first, EncodeIndexEntry(first, static_cast<std::uint32_t>(i))});
    }
  }
  directory.last_listing = listing_count - 1;

  // Three listing chunks get numbers 0 to 2, one index chunk above them becomes number 3 and the
  // root, and depth rises to 2. The loop ends because an index chunk has room for at least seven
  // entries of the longest permitted name, so each level has fewer chunks than the one below.
  while (keys.size() > 1) {
    std::vector<NamedEntry> upper_keys;
    for (const auto run : PackIntoChunks(keys, kIndexHeaderSize)) {
      const auto number = static_cast<std::uint32_t>(directory.chunks.size());
      directory.chunks.push_back(MakeIndexChunk(run));
      upper_keys.push_back({run.front().name, EncodeIndexEntry(run.front().name, number)});
    }
    // Replaced only after the loop above, whose runs point into `keys`.
    keys = std::move(upper_keys);
    // Overwritten at each level; the value that stays is the single chunk of the topmost one,
    // which is also the last chunk.
    directory.index_root = static_cast<std::int32_t>(directory.chunks.size() - 1);
    ++directory.depth;
  }
  return directory;
}

std::string MakeItspHeader(const Directory& directory) {
  std::string header = "ITSP";
  AppendU32(header, 1);  // version
  AppendU32(header, kItspHeaderSize);
  AppendU32(header, 0x0A);
  AppendU32(header, ChmWriter::kChunkSize);
  AppendU32(header, kQuickRefDensity);
  AppendU32(header, directory.depth);
  AppendI32(header, directory.index_root);
  AppendI32(header, directory.first_listing);
  AppendI32(header, directory.last_listing);
  AppendU32(header, static_cast<std::uint32_t>(directory.chunks.size()));
  AppendI32(header, kNone);
  AppendU32(header, kLanguageEnglishUs);
  AppendGuid(header, kItspSystemGuid);
  AppendU32(header, kItspHeaderSize);
  AppendI32(header, kNone);
  AppendI32(header, kNone);
  AppendI32(header, kNone);
  return header;
}

// The two offsets count from the start of the container, and `directory_length` covers the ITSP
// header as well as the chunks.
struct ContainerLayout {
  std::uint64_t directory_offset;
  std::uint64_t directory_length;
  std::uint64_t content_offset;
  std::uint64_t total_size;
};

std::string MakeItsfHeader(const ContainerLayout& layout) {
  std::string header = "ITSF";
  AppendU32(header, 3);  // version
  AppendU32(header, kItsfHeaderSize);
  AppendU32(header, 1);
  AppendU32(header, 0);  // timestamp
  AppendU32(header, kLanguageEnglishUs);
  AppendGuid(header, kItsfDirectoryGuid);
  AppendGuid(header, kItsfStreamGuid);
  AppendU64(header, kItsfHeaderSize);  // header section 0 follows directly
  AppendU64(header, kHeaderSection0Size);
  AppendU64(header, layout.directory_offset);
  AppendU64(header, layout.directory_length);
  AppendU64(header, layout.content_offset);
  return header;
}

std::string MakeHeaderSection0(const ContainerLayout& layout) {
  std::string section;
  AppendU32(section, 0x01FE);
  AppendU32(section, 0);
  AppendU64(section, layout.total_size);
  AppendU32(section, 0);
  AppendU32(section, 0);
  return section;
}

}  // namespace

// Names equal but for case are ordered by their bytes, "/A" before "/a". Without this tie-break
// std::sort could leave such pairs in either order.
bool ChmNameLess(const std::string& left, const std::string& right) {
  const int folded = CompareNoCase(left, right);
  return folded != 0 ? folded < 0 : left < right;
}

void ChmWriter::CheckPath(const std::string& path) {
  if (path.empty()) throw std::invalid_argument("CHM internal path is empty");
  if (path.size() > kMaxPathLength) throw std::invalid_argument("CHM internal path too long: " + path);
}

void ChmWriter::AddFile(const std::string& path, std::string bytes) {
  CheckPath(path);
  // Replaces whatever the path held, including a location claimed through AddEntry.
  files_[path] = StoredFile{std::move(bytes), std::nullopt};
}

void ChmWriter::AddEntry(const std::string& path, Location location) {
  CheckPath(path);
  files_[path] = StoredFile{std::string(), location};
}

void ChmWriter::ClaimLength(const std::string& path, std::uint64_t length) {
  StoredFile& file = files_.at(path);
  if (file.claimed) file.claimed->length = length;
  else file.claimedLength = length;
}

std::string ChmWriter::Build() const {
  std::vector<std::string> names;
  names.reserve(files_.size());
  for (const auto& [name, file] : files_) names.push_back(name);
  std::sort(names.begin(), names.end(), ChmNameLess);

  std::string content;
  std::vector<NamedEntry> entries;
  entries.reserve(names.size());
  for (const std::string& name : names) {
    const StoredFile& file = files_.at(name);
    Location location =
        file.claimed.value_or(Location{0, content.size(), file.claimedLength.value_or(file.bytes.size())});
    content += file.bytes;
    entries.push_back({name, EncodeListingEntry(name, location)});
  }

  const Directory directory = BuildDirectory(entries);
  const std::string itsp = MakeItspHeader(directory);
  ContainerLayout layout{};
  layout.directory_offset = kItsfHeaderSize + kHeaderSection0Size;
  layout.directory_length = itsp.size() + directory.chunks.size() * kChunkSize;
  layout.content_offset = layout.directory_offset + layout.directory_length;
  layout.total_size = layout.content_offset + content.size();

  std::string container = MakeItsfHeader(layout);
  container += MakeHeaderSection0(layout);
  container += itsp;
  for (const std::string& chunk : directory.chunks) container += chunk;
  container += content;
  return container;
}

void ChmWriter::WriteTo(const std::filesystem::path& file) const {
  // Built before the file is opened, so an exception while building leaves an existing file
  // untouched.
  const std::string container = Build();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(container.data(), static_cast<std::streamsize>(container.size()));
  // Closing flushes the buffered bytes, so the check that follows also catches a write that fails
  // only at that point.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace testing_support

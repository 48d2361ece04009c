// Writes CHM (ITSF) containers for tests, so a test can put exact bytes into the
// internal files it reads back through chmlib. Every file is stored uncompressed in
// content section 0; the container has no LZX section and no "::DataSpace/..."
// entries, which chmlib accepts (it then simply cannot read section 1).
//
// The directory is laid out the way chmlib's lookup walks it: listing (PMGL) chunks
// sorted by a case-insensitive comparison of the names (A-Z folded to a-z, other
// bytes compared as unsigned), and, once the names need more than one listing chunk,
// index (PMGI) chunks above them, because chmlib searches only the one listing chunk
// the index leads it to and never follows the listing chain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

class ChmWriter {
 public:
  // Where a directory entry says a file's bytes are.
  struct Location {
    std::uint64_t section = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };

  // The size of every directory chunk of the written containers.
  static constexpr std::uint32_t kChunkSize = 0x1000;
  // chmlib rejects a whole listing chunk that holds a longer name.
  static constexpr std::size_t kMaxPathLength = 512;

  // Adds or replaces (same path, exact bytes) an internal file. Paths of user files
  // begin with "/" (e.g. "/#SYSTEM", "/html/a.htm"); format files begin with "::".
  // Throws std::invalid_argument for an empty path or one longer than kMaxPathLength.
  // Paths that differ only in letter case stay separate entries, but chmlib resolves
  // both spellings to just one of them.
  void AddFile(const std::string& path, std::string bytes);

  // Adds or replaces a directory entry that claims `location` and stores no bytes:
  // for entries that point past the data, overlap another file or lie in section 1.
  // Offsets are relative to the start of content section 0 in the written file.
  void AddEntry(const std::string& path, Location location);

  // Takes the entry of `path` out of the directory.
  void RemoveFile(const std::string& path) { files_.erase(path); }
  // Makes the entry of `path` (added before) claim `length` bytes, whatever it
  // stores: for entries that claim more than the file holds.
  void ClaimLength(const std::string& path, std::uint64_t length);
  // The stored bytes of a file added with AddFile; throws std::out_of_range for
  // another path.
  const std::string& BytesOf(const std::string& path) const { return files_.at(path).bytes; }

  // The whole container. Files' bytes follow each other in content section 0 in
  // directory order.
  std::string Build() const;
  void WriteTo(const std::filesystem::path& file) const;

 private:
  struct StoredFile {
    std::string bytes;
    std::optional<Location> claimed;  // set by AddEntry: no bytes, fixed location
    std::optional<std::uint64_t> claimedLength;  // set by ClaimLength
  };

  static void CheckPath(const std::string& path);

  std::map<std::string, StoredFile> files_;
};

// The order chmlib's directory lookup assumes: strcasecmp in the C locale.
bool ChmNameLess(const std::string& left, const std::string& right);

}  // namespace testing_support

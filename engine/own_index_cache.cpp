/*
 * Keeps serialized indexes as files in one folder and reads them back, reaching every one relative
 * to the folder's open descriptor. Store writes a temporary file, renames it to the name
 * FileNameOf derives and then trims the folder. Find opens that same name and renews the
 * modification time of a good file, which is the time trimming sorts by. When the constructor
 * cannot get the folder, the directory stays invalid, and Find and Store return at once.
 */
#include "engine/own_index_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "chm/bounded_file_reader.h"
#include "platform/unique_fd.h"

namespace {

constexpr const char* kPrefix = "own-";
constexpr const char* kSuffix = ".idx";
// Does not begin with kPrefix, so trimming neither counts nor deletes a file that another process
// is still writing.
constexpr const char* kTemporaryPrefix = "tmp-";
// Larger than any index of a real help file: a bigger file is not ours.
constexpr uint64_t kMostFileBytes = uint64_t{1} << 31;

// A cache file's bytes, read whole by the reader of untrusted files.
class ReadBytes final : public OwnIndex::Bytes {
 public:
  explicit ReadBytes(FileBytes bytes) : bytes_(std::move(bytes)) {}
  // The view points into bytes_, so it holds only while this object lives.
  std::span<const uint8_t> View() const override {
    return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  FileBytes bytes_;
};

// The result depends on the order of the calls, and unsigned overflow just wraps. Any change here
// renames every index, so those already kept would no longer be found.
uint64_t Mix(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash * 0xFF51AFD7ED558CCDull;
}

// write may take fewer bytes than asked, so the loop goes on from `done`. A write of zero bytes
// counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const uint8_t* from, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t wrote = ::write(fd, from + done, count - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

std::string DefaultFolder() {
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  // The specification wants an absolute path; a relative one is ignored.
  if (cacheHome != nullptr && cacheHome[0] == '/') return std::string(cacheHome) + "/chmsearch";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.cache/chmsearch";
}

bool IsCacheFileName(const std::string& name) {
  const size_t prefix = std::strlen(kPrefix);
  const size_t suffix = std::strlen(kSuffix);
  // The strict comparison asks for at least one character between the two: "own-.idx" is refused.
  return name.size() > prefix + suffix && name.compare(0, prefix, kPrefix) == 0 &&
         name.compare(name.size() - suffix, suffix, kSuffix) == 0;
}

}  // namespace

std::optional<uint64_t> CacheSizeFromEnvironment() {
  const char* text = std::getenv("CHMSEARCH_CACHE_SIZE");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it on success, so an old error
  // would look like a bad number.
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return std::nullopt;
  uint64_t scale = 1;
  if (*end == 'K' || *end == 'k') scale = uint64_t{1} << 10;
  else if (*end == 'M' || *end == 'm') scale = uint64_t{1} << 20;
  else if (*end == 'G' || *end == 'g') scale = uint64_t{1} << 30;
  else if (*end != '\0') return std::nullopt;
  // Refuses "300MB". Without a suffix, `end` is already at the terminator and end[1] would lie
  // past the string, hence the test of `scale` first.
  if (scale != 1 && end[1] != '\0') return std::nullopt;
  // Divides so that the product cannot overflow: with G the largest count let through is
  // 17179869183, which is 2^34 - 1.
  if (value > UINT64_MAX / scale) return std::nullopt;
  return value * scale;
}

std::shared_ptr<OwnIndexCache> OwnIndexCache::OpenDefault() {
  return std::make_shared<OwnIndexCache>(DefaultFolder(), CacheSizeFromEnvironment().value_or(kDefaultMaxBytes));
}

OwnIndexCache::OwnIndexCache(const std::string& folder, uint64_t maxBytes) : folder_(folder), maxBytes_(maxBytes) {
  if (folder_.empty()) {
    problem_ = "neither XDG_CACHE_HOME nor HOME names a folder";
    return;
  }
  // The folder above ours (~/.cache) is made as the user's own when missing.
  const size_t slash = folder_.rfind('/');
  // Makes one level only. The result is ignored because the folder usually exists; if it could not
  // be made, opening ours below fails and sets the problem.
  if (slash != std::string::npos && slash > 0) ::mkdir(folder_.substr(0, slash).c_str(), 0700);
  directory_ = platform::OpenPrivateDirectory(folder_, true);
  if (!directory_.IsValid()) {
    problem_ = folder_ + " cannot be used (it must be a folder of this user's alone, with mode 0700)";
    return;
  }
  // A folder that only the owner may read is still no use when it may not write.
  if (::faccessat(directory_.fd.get(), ".", W_OK, AT_EACCESS) != 0) {
    problem_ = folder_ + " is not writable";
    directory_ = platform::PrivateDirectory();
  }
}

std::string OwnIndexCache::FileNameOf(const platform::FileIdentity& identity) {
  uint64_t hash = 0x243F6A8885A308D3ull;
  for (const uint64_t value : {static_cast<uint64_t>(identity.device), static_cast<uint64_t>(identity.inode),
                               static_cast<uint64_t>(identity.size), static_cast<uint64_t>(identity.modifiedNanoseconds),
                               static_cast<uint64_t>(identity.changedNanoseconds)}) {
    hash = Mix(hash, value);
  }
  // The longest name takes 36 characters: 4 of prefix, "v", up to 10 digits of version, "-", 16
  // hex digits and 4 of suffix.
  char name[64];
  std::snprintf(name, sizeof name, "%sv%u-%016llx%s", kPrefix, OwnIndex::kFormatVersion,
                static_cast<unsigned long long>(hash), kSuffix);
  return name;
}

std::optional<OwnIndex> OwnIndexCache::Find(const platform::FileIdentity& identity) const {
  if (!IsUsable()) return std::nullopt;
  const std::string name = FileNameOf(identity);
  // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from hanging
  // on a FIFO.
  const platform::UniqueFd fd(
      ::openat(directory_.fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsValid()) return std::nullopt;
  struct stat status {};
  BoundedFileReader file;
  std::optional<OwnIndex> index;
  // Owner and size are taken from the open descriptor, so they describe the file that is read even
  // if the name is replaced meanwhile.
  if (::fstat(fd.get(), &status) == 0 && status.st_uid == ::geteuid() && file.OpenDescriptor(fd.get()) &&
      file.Size() <= kMostFileBytes) {
    if (std::optional<FileBytes> bytes = file.ReadBytes(0, file.Size())) {
      index = OwnIndex::FromBytes(std::make_shared<ReadBytes>(std::move(*bytes)));
    }
    // Another file's index under this name (a clash of names) is no index of this one.
    if (index && !(index->Identity() == identity)) index.reset();
    // Its time of last use, for keeping the folder within bounds.
    if (index) ::futimens(fd.get(), nullptr);
  }
  // Reached for a wrong owner, an oversized file, a failed read, bad contents or another identity;
  // a file that could not be opened has returned earlier.
  if (!index) ::unlinkat(directory_.fd.get(), name.c_str(), 0);
  return index;
}

bool OwnIndexCache::Store(const OwnIndex& index) const {
  if (!IsUsable()) return false;
  const std::span<const uint8_t> bytes = index.Serialized();
  // Trimming after the write would have to delete such an index too, along with all the others.
  if (bytes.size() > maxBytes_) return false;
  std::random_device random;
  const std::string temporary = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                                std::to_string(random()) + kSuffix + ".part";
  // O_EXCL makes a clash of temporary names fail here instead of overwriting the other writer's
  // file.
  const int fd = ::openat(directory_.fd.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes.data(), bytes.size());
  // Closed even after a failed write, and checked because some file systems report a write error
  // only at close. The rename below runs only when both succeeded.
  const bool closed = ::close(fd) == 0;
  const std::string name = FileNameOf(index.Identity());
  if (!written || !closed || ::renameat(directory_.fd.get(), temporary.c_str(), directory_.fd.get(), name.c_str()) != 0) {
    ::unlinkat(directory_.fd.get(), temporary.c_str(), 0);
    return false;
  }
  KeepWithinBounds();
  return true;
}

void OwnIndexCache::KeepWithinBounds() const {
  struct Entry {
    std::string name;
    uint64_t bytes;
    int64_t used;
  };
  // Opened afresh because closedir closes the descriptor given to fdopendir, while directory_ must
  // stay open.
  const int listing = ::openat(directory_.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<Entry> entries;
  uint64_t total = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (!IsCacheFileName(name)) continue;
    struct stat status {};
    // A file that another process removed since readdir fails here and is passed over.
    if (::fstatat(directory_.fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    const auto bytes = static_cast<uint64_t>(status.st_size);
    entries.push_back({name, bytes, int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec});
    total += bytes;
  }
  ::closedir(folder);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  // With a limit of 100 and files of 60, 50 and 40 bytes, oldest first, the total of 150 drops to
  // 90 after one removal and the loop ends. A file that cannot be removed stays in the total, so
  // the next oldest is tried.
  for (const Entry& entry : entries) {
    if (total <= maxBytes_) break;
    if (::unlinkat(directory_.fd.get(), entry.name.c_str(), 0) == 0) total -= entry.bytes;
  }
}

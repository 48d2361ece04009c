/*
 * Reads byte ranges of a regular file, limited to the size it had when opened. Both ways of
 * opening end in Adopt, which records that size, and both read methods check the range against it
 * before they allocate, so an absurd length costs no memory.
 */
#include "chm/bounded_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

bool BoundedFileReader::Open(const std::string& nativePath) {
  return Adopt(platform::UniqueFd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC)));
}

bool BoundedFileReader::OpenDescriptor(int fd) {
  // pread leaves the file offset alone, so sharing the open file with the caller
  // disturbs neither side.
  return Adopt(platform::UniqueFd(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0)));
}

// The descriptor held before is replaced even when the new one is refused; reads then give
// nullopt.
bool BoundedFileReader::Adopt(platform::UniqueFd fd) {
  fd_ = std::move(fd);
  if (!fd_.IsValid()) return false;
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    fd_.Reset();
    return false;
  }
  size_ = static_cast<uint64_t>(info.st_size);
  return true;
}

bool BoundedFileReader::Holds(uint64_t offset, uint64_t count) const {
  // Subtracting after the first test cannot wrap, while offset + count could: offset 40 with count
  // 2^64 - 1 would sum to 39 and pass.
  return offset <= size_ && count <= size_ - offset;
}

bool BoundedFileReader::ReadInto(char* into, uint64_t offset, uint64_t count) const {
  uint64_t done = 0;
  while (done < count) {
    // pread may deliver less than asked, so the loop continues behind the bytes already read.
    const ssize_t got = ::pread(fd_.get(), into + done, static_cast<size_t>(count - done),
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // the file shrank under us, or a read error
    done += static_cast<uint64_t>(got);
  }
  return true;
}

std::optional<std::string> BoundedFileReader::Read(uint64_t offset, uint64_t count) const {
  if (!fd_.IsValid() || !Holds(offset, count)) return std::nullopt;
  std::string bytes(static_cast<size_t>(count), '\0');
  if (!ReadInto(bytes.data(), offset, count)) return std::nullopt;
  return bytes;
}

std::optional<FileBytes> BoundedFileReader::ReadBytes(uint64_t offset, uint64_t count) const {
  if (!fd_.IsValid() || !Holds(offset, count)) return std::nullopt;
  FileBytes bytes(static_cast<size_t>(count));
  if (!ReadInto(bytes.data(), offset, count)) return std::nullopt;
  return bytes;
}

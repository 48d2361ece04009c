// Reads byte ranges of a file for checks that must not trust what the file says
// about itself: a read is answered only when the whole range lies inside the file,
// so no offset or length taken from the file can make it read, or allocate, more
// than the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

// Bytes read from a file into storage that was not cleared first: a large read
// overwrites every byte of it anyway, and clearing a directory's megabyte only to
// overwrite it cost as much as decoding it.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(size_t size) : data_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
};

class BoundedFileReader {
 public:
  bool Open(const std::string& nativePath);
  // Reads through a duplicate of `fd`, a file the caller opened: the check then sees
  // the very file the caller goes on to use, whatever the path names meanwhile.
  bool OpenDescriptor(int fd);
  uint64_t Size() const { return size_; }

  // True when [offset, offset + count) lies inside the file.
  bool Holds(uint64_t offset, uint64_t count) const;
  // The `count` bytes at `offset`, or nothing when the range is not wholly inside
  // the file or cannot be read.
  std::optional<std::string> Read(uint64_t offset, uint64_t count) const;
  // The same, for reads large enough that clearing their buffer first would count.
  std::optional<FileBytes> ReadBytes(uint64_t offset, uint64_t count) const;

 private:
  bool Adopt(platform::UniqueFd fd);
  // Fills `count` bytes at `into` from `offset`, a range Holds accepted.
  bool ReadInto(char* into, uint64_t offset, uint64_t count) const;

  platform::UniqueFd fd_;
  uint64_t size_ = 0;
};

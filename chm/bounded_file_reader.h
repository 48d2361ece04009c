// Reads byte ranges of a file for checks that must not trust what the file says
// about itself: a read is answered only when the whole range lies inside the file,
// so no offset or length taken from the file can make it read, or allocate, more
// than the file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/unique_fd.h"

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

 private:
  bool Adopt(platform::UniqueFd fd);

  platform::UniqueFd fd_;
  uint64_t size_ = 0;
};

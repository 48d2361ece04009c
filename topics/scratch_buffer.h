// A buffer that a thread reuses from one page to the next.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace topic_text {

// Characters that grow without being written first: a string that grows writes
// every character it adds, which for a page of megabytes read once is a pass over
// it of no use. Only what is written may be read back.
template <class Char>
class ScratchBuffer {
 public:
  Char* data() { return data_.get(); }
  size_t size() const { return size_; }

  // At least `size` characters, the first `kept` of them as they were.
  Char* Grow(size_t size, size_t kept = 0) {
    if (size > size_) {
      std::unique_ptr<Char[]> grown = std::make_unique_for_overwrite<Char[]>(size);
      std::copy_n(data_.get(), std::min(kept, size_), grown.get());
      data_ = std::move(grown);
      size_ = size;
    }
    return data_.get();
  }

  // Gives the characters back when they take more than `bytes`.
  void ReleaseBeyond(size_t bytes) {
    if (size_ * sizeof(Char) > bytes) {
      data_.reset();
      size_ = 0;
    }
  }

 private:
  std::unique_ptr<Char[]> data_;
  size_t size_ = 0;
};

}  // namespace topic_text

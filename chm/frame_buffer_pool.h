// Buffers of one decoded frame (32 KiB), handed from one compressed-section reader
// to the next.
//
// A reader keeps up to 4 MiB of decoded frames for as long as its file is open. A
// host that opens a file for every search would otherwise give that memory back
// to the system after each search and have it faulted in, page by page, during
// the next: a search that decodes a hundred frames spent a fifth of its time on
// it. The pool keeps at most kBuffersKept buffers between readers, whatever the
// number of threads; beyond that they are freed. Safe for use by several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class FrameBufferPool {
 public:
  static constexpr size_t kBufferSize = 32 * 1024;
  // As many as one reader keeps.
  static constexpr size_t kBuffersKept = 128;

  static FrameBufferPool& Shared();

  // A buffer of kBufferSize bytes of no particular content.
  std::unique_ptr<uint8_t[]> Take();
  // Takes `buffer` (of kBufferSize bytes, or null) back for a later Take.
  void Give(std::unique_ptr<uint8_t[]> buffer);

  size_t KeptCount();

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<uint8_t[]>> kept_;
};

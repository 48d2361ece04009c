/*
 * Buffers form a stack under one mutex: Take pops the one given last or allocates, and Give pushes
 * until the limit is reached.
 */
#include "chm/frame_buffer_pool.h"

#include <utility>

FrameBufferPool& FrameBufferPool::Shared() {
  // Never destroyed, so that readers destroyed during the process's exit still
  // find it.
  static FrameBufferPool* const pool = new FrameBufferPool();
  return *pool;
}

std::unique_ptr<uint8_t[]> FrameBufferPool::Take() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_.empty()) {
      std::unique_ptr<uint8_t[]> buffer = std::move(kept_.back());
      kept_.pop_back();
      return buffer;
    }
  }
  // Allocated after the lock is released, so other threads need not wait for it.
  return std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
}

void FrameBufferPool::Give(std::unique_ptr<uint8_t[]> buffer) {
  if (!buffer) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  // A buffer that finds the pool full is freed with the parameter.
  if (kept_.size() < kBuffersKept) kept_.push_back(std::move(buffer));
}

size_t FrameBufferPool::KeptCount() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return kept_.size();
}

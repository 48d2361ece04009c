// Decoded-frame buffers passed from one reader to the next.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chm/frame_buffer_pool.h"

namespace {

// Checks by pointer identity that a buffer given back is the next one taken, and by KeptCount that
// the surplus of a larger return is not kept.
TEST(FrameBufferPool, HandsBackWhatItWasGivenAndKeepsNoMoreThanOneReaderHolds) {
  FrameBufferPool pool;
  std::unique_ptr<uint8_t[]> buffer = pool.Take();
  ASSERT_NE(buffer, nullptr);
  buffer[FrameBufferPool::kBufferSize - 1] = 7;
  const uint8_t* const address = buffer.get();
  pool.Give(std::move(buffer));
  EXPECT_EQ(pool.KeptCount(), 1u);
  // The buffer taken here is a temporary, freed at the end of the statement, so the pool is left
  // with none.
  EXPECT_EQ(pool.Take().get(), address);
  EXPECT_EQ(pool.KeptCount(), 0u);

  std::vector<std::unique_ptr<uint8_t[]>> many;
  for (size_t i = 0; i < FrameBufferPool::kBuffersKept + 5; ++i) many.push_back(pool.Take());
  for (auto& each : many) pool.Give(std::move(each));
  pool.Give(nullptr);
  EXPECT_EQ(pool.KeptCount(), FrameBufferPool::kBuffersKept);
}

}  // namespace

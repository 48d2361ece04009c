/*
 * Finds a string by reading the block its offset falls in and keeping that block for the next
 * call.
 */
#include "strings_table.h"

std::optional<std::string> StringsBlockReader::StringAt(uint32_t offset) {
  const uint32_t blockIndex = offset / kBlockSize;
  if (heldBlock_ != blockIndex) {
    heldBlock_.reset();
    block_ = file_.RetrieveBytes(unit_, static_cast<uint64_t>(blockIndex) * kBlockSize, kBlockSize);
    if (block_.empty()) return std::nullopt;
    // Set only after bytes arrived, so a failed block is tried again.
    heldBlock_ = blockIndex;
  }
  const size_t start = offset % kBlockSize;
  if (start >= block_.size()) return std::string();
  const size_t end = block_.find('\0', start);
  return block_.substr(start, (end == std::string::npos ? block_.size() : end) - start);
}

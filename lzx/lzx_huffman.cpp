#include "lzx/lzx_huffman.h"

#include <algorithm>

bool LzxHuffmanCode::Build(std::span<const uint8_t> lengths) {
  count_.fill(0);
  for (const uint8_t length : lengths) {
    if (length > kMaxCodeBits) return false;
    count_[length]++;
  }
  count_[0] = 0;
  // Every code length halves what is left of the code space.
  int64_t left = 1;
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    left = left * 2 - count_[length];
    if (left < 0) return false;
  }
  sorted_.clear();
  if (left == int64_t{1} << kMaxCodeBits) {  // no symbol has a code
    std::fill(table_.begin(), table_.end(), Entry{});
    return true;
  }
  if (left != 0) return false;
  // The code is complete, so every table entry is written below: by the short code
  // it begins, or as the start of longer codes.

  std::array<uint32_t, kMaxCodeBits + 1> nextCode{};
  // Canonical codes: shorter codes first, and within a length in symbol order.
  uint32_t code = 0;
  uint16_t index = 0;
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    code = (code + count_[length - 1]) << 1;  // count_[0] is 0
    nextCode[length] = firstCode_[length] = code;
    firstIndex_[length] = index;
    index = static_cast<uint16_t>(index + count_[length]);
  }
  sorted_.assign(index, 0);
  std::array<uint16_t, kMaxCodeBits + 1> placed{};
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) continue;
    sorted_[firstIndex_[length] + placed[length]++] = static_cast<uint16_t>(symbol);
    const uint32_t symbolCode = nextCode[length]++;
    if (length > tableBits_) {
      table_[symbolCode >> (length - tableBits_)] = Entry{};
      continue;
    }
    const int spare = tableBits_ - length;
    const size_t first = size_t{symbolCode} << spare;
    std::fill_n(table_.begin() + static_cast<ptrdiff_t>(first), size_t{1} << spare,
                Entry{static_cast<uint16_t>(symbol), static_cast<uint8_t>(length)});
  }
  return true;
}

LzxHuffmanCode::Entry LzxHuffmanCode::DecodeLong(uint32_t next) const {
  for (int length = tableBits_ + 1; length <= kMaxCodeBits; ++length) {
    const uint32_t code = next >> (kMaxCodeBits - length);
    const uint32_t offset = code - firstCode_[length];
    if (offset < count_[length]) return Entry{sorted_[firstIndex_[length] + offset], static_cast<uint8_t>(length)};
  }
  return Entry{};
}

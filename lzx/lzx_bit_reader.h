// The bit stream of one LZX frame: 16-bit little-endian words, each read from its
// most significant bit down. Past the end of the frame's bytes the reader supplies
// zero bits, so that a decoder may look ahead without testing the end at every
// symbol; whether a frame consumed more bits than it has is asked once, at its end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class LzxBitReader {
 public:
  // Enough bits for the longest run a decoder reads between refills: a main-tree
  // code (16 bits), a length-tree code (16) and a position's verbatim bits (17).
  static constexpr int kBitsAfterRefill = 49;

  LzxBitReader(const uint8_t* bytes, size_t count) : start_(bytes), next_(bytes), end_(bytes + count) {}

  // Tops the buffer up to at least kBitsAfterRefill bits.
  void Refill() {
    if (available_ > 48) return;
    if (end_ - next_ >= 8) {
      // Four words at once: the load puts word 0 lowest, the stream wants it highest.
      uint64_t raw;
      std::memcpy(&raw, next_, sizeof raw);
      if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap64(raw);
      const uint64_t reversed = __builtin_bswap64(raw);  // bytes b0..b7, b0 highest
      const uint64_t words = ((reversed >> 8) & 0x00FF00FF00FF00FFull) | ((reversed & 0x00FF00FF00FF00FFull) << 8);
      const int taken = (64 - available_) & ~15;  // whole words that fit: 16 to 64 bits
      buffer_ |= (words >> (64 - taken)) << (64 - available_ - taken);
      available_ += taken;
      next_ += taken / 8;
      return;
    }
    while (available_ <= 48) {
      buffer_ |= uint64_t{NextWord()} << (48 - available_);
      available_ += 16;
    }
  }
  // The next `count` bits (1 to 32, no more than are buffered) without using them.
  uint32_t Peek(int count) const { return static_cast<uint32_t>(buffer_ >> (64 - count)); }
  void Skip(int count) {
    buffer_ <<= count;
    available_ -= count;
  }
  // Reads `count` bits (0 to 32) from a buffer that holds them.
  uint32_t Take(int count) {
    if (count == 0) return 0;
    const uint32_t value = Peek(count);
    Skip(count);
    return value;
  }
  // Reads `count` bits (0 to 32), refilling first.
  uint32_t Read(int count) {
    Refill();
    return Take(count);
  }

  // Drops what is left of the current 16-bit word; when the stream stands at a word's
  // start, a whole word is dropped. This is how an uncompressed block is padded to its
  // raw bytes.
  void PadToWordForRawBytes() {
    Refill();
    const int partial = available_ % 16;
    Skip(partial == 0 ? 16 : partial);
  }
  // Copies `count` raw bytes at the word boundary the stream stands on (after
  // PadToWordForRawBytes); false when the frame's bytes run out. The bit buffer
  // restarts after them.
  bool TakeRawBytes(uint8_t* into, size_t count) {
    // The words still buffered were read ahead of the raw bytes: give them back.
    const uint64_t consumed = BitsConsumed() / 8;
    if (consumed > uint64_t(end_ - start_)) return false;
    const uint8_t* raw = start_ + consumed;
    if (static_cast<size_t>(end_ - raw) < count) return false;
    for (size_t i = 0; i < count; ++i) into[i] = raw[i];
    next_ = raw + count;
    buffer_ = 0;
    available_ = 0;
    phantomBits_ = 0;
    return true;
  }
  // Skips one raw byte, the pad after an odd-sized uncompressed block; false at the end.
  bool SkipRawByte() {
    uint8_t pad = 0;
    return TakeRawBytes(&pad, 1);
  }

  // Bits used beyond the frame's bytes: a sound frame uses none.
  bool Overran() const { return BitsConsumed() > uint64_t(end_ - start_) * 8; }

 private:
  uint16_t NextWord() {
    if (end_ - next_ >= 2) {
      const uint16_t word = static_cast<uint16_t>(next_[0] | (next_[1] << 8));
      next_ += 2;
      return word;
    }
    if (next_ != end_) {  // a lone last byte is the low half of its word
      const uint16_t word = next_[0];
      next_ = end_;
      phantomBits_ += 8;
      return word;
    }
    phantomBits_ += 16;
    return 0;
  }
  uint64_t BitsConsumed() const {
    return uint64_t(next_ - start_) * 8 + phantomBits_ - static_cast<uint64_t>(available_);
  }

  const uint8_t* start_;
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  int available_ = 0;
  uint64_t phantomBits_ = 0;  // zero bits supplied past the end
};

// The two number codes of the full-text index: byte-aligned variable-length
// integers (word tree leaf entries) and bit-packed scale-and-root codes (location
// lists).
//
// Every decoder works on the caller's bytes in place, allocates nothing, and fails
// (leaving its position where it was) instead of reading past the last byte, so a
// damaged structure can end its own decoding cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class ByteReader;

// Little-endian groups of seven bits, least significant group first; a set high
// bit means another byte follows. False, the reader unmoved, when the bytes end
// before the last group or when the value does not fit 64 bits.
[[nodiscard]] bool ReadEncInt(ByteReader& reader, uint64_t& value);

// A position in a bit stream: bits are taken from the most significant bit of each
// byte (index 7) down to bit 0, then on to bit 7 of the next byte.
struct BitCursor {
  size_t byteOffset = 0;
  uint8_t bitIndex = 7;

  // Moves to bit 7 of the next byte unless already at a byte's first bit.
  void AlignToNextByte() {
    if (bitIndex == 7) return;
    bitIndex = 7;
    ++byteOffset;
  }
};

// The only scale the location lists use.
constexpr uint8_t kSupportedScale = 2;

// Counts 1 bits up to a 0 bit and moves past that 0 bit. False, the cursor
// unmoved, when the bytes end first or the run is longer than any 64-bit code
// can use.
[[nodiscard]] bool ReadUnary(std::string_view bytes, BitCursor& cursor, uint64_t& ones);

// One scale-and-root code: a unary prefix n, then k = (n == 0 ? root : root + n - 1)
// value bits; values past the first 2^root carry an implied leading 1 bit. False,
// the cursor unmoved and `value` all ones, for a scale other than 2, a cursor that
// is not on a bit, a code that runs past the bytes or one wider than 64 bits.
[[nodiscard]] bool ReadScaleRoot(std::string_view bytes, BitCursor& cursor, uint8_t scale,
                                 uint8_t root, uint64_t& value);

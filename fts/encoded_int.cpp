/*
 * Decodes both number codes on a private position and commits it only when a whole code has been
 * read, which is how a failed call leaves the caller's position alone. ReadScaleRoot takes its
 * prefix with ReadUnary and its value bits with TakeBits, both moving one probe cursor. BitAt and
 * TakeBits index the bytes without a check, so their callers test the range first.
 */
#include "fts/encoded_int.h"

#include "byte_reader.h"

namespace {

// Ten groups of seven bits cover 64 bits; the tenth may use only its lowest bit.
constexpr int kMaxEncIntBytes = 10;
// With 63 value bits the implied leading 1 lands on bit 63, so the largest value still fits 64
// bits.
constexpr int kMaxCodeBits = 63;

bool BitAt(std::string_view bytes, const BitCursor& cursor) {
  const auto byte = static_cast<uint8_t>(bytes[cursor.byteOffset]);
  return ((byte >> cursor.bitIndex) & 1u) != 0;
}

void Advance(BitCursor& cursor) {
  if (cursor.bitIndex == 0) {
    cursor.bitIndex = 7;
    ++cursor.byteOffset;
  } else {
    --cursor.bitIndex;
  }
}

// Bits left from the cursor to the end of the bytes.
uint64_t BitsLeft(std::string_view bytes, const BitCursor& cursor) {
  if (cursor.byteOffset >= bytes.size()) return 0;
  // On bit 7 of the first of two bytes this gives 1 * 8 + 7 + 1 = 16.
  return static_cast<uint64_t>(bytes.size() - cursor.byteOffset - 1) * 8 + cursor.bitIndex + 1;
}

// `count` bits, most significant first; the caller has checked they are there.
uint64_t TakeBits(std::string_view bytes, BitCursor& cursor, unsigned count) {
  uint64_t bits = 0;
  while (count > 0) {
    const auto byte = static_cast<uint8_t>(bytes[cursor.byteOffset]);
    const unsigned available = cursor.bitIndex + 1u;
    // Takes as much of the current byte as it can. With bitIndex 4 and count 7, the first round
    // takes 5 bits with shift 0, and the second takes 2 bits of the next byte with shift 6, which
    // leaves the cursor on bit 5.
    const unsigned taken = count < available ? count : available;
    const unsigned shift = available - taken;
    const uint64_t chunk = (static_cast<unsigned>(byte) >> shift) & ((1u << taken) - 1u);
    bits = (bits << taken) | chunk;
    count -= taken;
    if (shift == 0) {
      cursor.bitIndex = 7;
      ++cursor.byteOffset;
    } else {
      cursor.bitIndex = static_cast<uint8_t>(shift - 1);
    }
  }
  return bits;
}

}  // namespace

bool ReadEncInt(ByteReader& reader, uint64_t& value) {
  const std::string_view bytes = reader.bytes();
  const size_t start = reader.position();
  uint64_t result = 0;
  for (int i = 0; i < kMaxEncIntBytes; ++i) {
    if (start + static_cast<size_t>(i) >= bytes.size()) return false;
    const auto byte = static_cast<uint8_t>(bytes[start + static_cast<size_t>(i)]);
    const uint64_t group = byte & 0x7Fu;
    const int shift = 7 * i;
    if (shift == 63 && group > 1) return false;
    // The bytes 0x81 0x01 give 1 | (1 << 7) = 129.
    result |= group << shift;
    if ((byte & 0x80u) == 0) {
      value = result;
      return reader.Skip(static_cast<size_t>(i) + 1);
    }
  }
  return false;
}

bool ReadUnary(std::string_view bytes, BitCursor& cursor, uint64_t& ones) {
  if (cursor.bitIndex > 7) return false;
  BitCursor probe = cursor;
  uint64_t count = 0;
  while (true) {
    if (probe.byteOffset >= bytes.size()) return false;
    if (!BitAt(bytes, probe)) break;
    // A run of 64 is still allowed: with root 0 it means a width of 0 + 64 - 1 = 63, the widest
    // ReadScaleRoot accepts.
    if (++count > kMaxCodeBits + 1) return false;
    Advance(probe);
  }
  Advance(probe);
  cursor = probe;
  ones = count;
  return true;
}

bool ReadScaleRoot(std::string_view bytes, BitCursor& cursor, uint8_t scale, uint8_t root,
                   uint64_t& value) {
  value = UINT64_MAX;
  if (scale != kSupportedScale || cursor.bitIndex > 7) return false;
  BitCursor probe = cursor;
  uint64_t prefix = 0;
  if (!ReadUnary(bytes, probe, prefix)) return false;
  // With root 3, prefix 0 reads 3 bits for 0 to 7, prefix 1 reads 3 bits and adds 8 for 8 to 15,
  // and prefix 2 reads 4 bits and adds 16 for 16 to 31.
  const uint64_t width = prefix == 0 ? root : root + prefix - 1;
  // The width limit also keeps the shift by `width` below 64, where it would be undefined.
  if (width > kMaxCodeBits || width > BitsLeft(bytes, probe)) return false;
  const uint64_t low = TakeBits(bytes, probe, static_cast<unsigned>(width));
  value = prefix == 0 ? low : (uint64_t{1} << width) + low;
  cursor = probe;
  return true;
}

// The index's number codes: variable-length integers and scale-and-root codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_reader.h"
#include "fts/encoded_int.h"
#include "fts_index_builder.h"

namespace {

// Hand-written bytes and bit strings go through ReadEncInt, ReadScaleRoot and ReadUnary, and each
// decoded value is checked together with the place where the reader or cursor stops. The
// round-trip tests encode with the index builder's writers first, so encoder and decoder must
// agree. A BitCursor counts bitIndex from 7, the most significant bit, down to 0 and then moves to
// the next byte. Refused input must leave the position where it was.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// For a refused code `used` is 0, since the reader must not advance, and `value` is not compared.
struct EncIntCase {
  std::string bytes;
  bool ok;
  uint64_t value;
  size_t used;
};

TEST(ReadEncInt, DecodesLeastSignificantGroupFirst) {
  // The high bit means another byte follows: 0x85 0x01 is 5 + (1 << 7) = 133. The 0x55 after a
  // finished code must stay unread. Nine groups carry 63 bits, so a tenth byte has room for one
  // more: 0x01 completes UINT64_MAX, while 0x02 would set bit 64.
  const std::vector<EncIntCase> cases = {
      {Bytes({0x00}), true, 0, 1},
      {Bytes({0x7F}), true, 127, 1},
      {Bytes({0x85, 0x01}), true, 133, 2},
      {Bytes({0x80, 0x01}), true, 128, 2},
      {Bytes({0xFF, 0x7F, 0x55}), true, 16383, 2},
      {Bytes({0x80, 0x80, 0x01}), true, 16384, 3},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), true, 0xFFFFFFFFu, 5},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), true, UINT64_MAX, 10},
      // Damage: no terminating byte, or more bits than 64.
      {Bytes({}), false, 0, 0},
      {Bytes({0x85}), false, 0, 0},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}), false, 0, 0},
      {Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), false, 0, 0},
  };
  for (const EncIntCase& c : cases) {
    ByteReader reader(c.bytes);
    uint64_t value = 0;
    EXPECT_EQ(ReadEncInt(reader, value), c.ok) << testing::PrintToString(c.bytes);
    EXPECT_EQ(reader.position(), c.used) << testing::PrintToString(c.bytes);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << testing::PrintToString(c.bytes);
    }
  }
}

// 127 and 16383 are the largest values of one and two bytes; 1 << 35 is the first to need six, and
// a value with bit 63 set needs all ten.
TEST(ReadEncInt, RoundTripsAcrossGroupBoundaries) {
  for (const uint64_t value : {uint64_t{127}, uint64_t{128}, uint64_t{16383}, uint64_t{16384},
                               uint64_t{1} << 35, (uint64_t{1} << 63) + 5}) {
    std::string bytes;
    fts_testing::AppendIndexEncInt(bytes, value);
    ByteReader reader(bytes);
    uint64_t decoded = 0;
    ASSERT_TRUE(ReadEncInt(reader, decoded));
    EXPECT_EQ(decoded, value);
    EXPECT_EQ(reader.remaining(), 0u);
  }
}

struct ScaleRootCase {
  const char* bits;  // the code's bits, then filler
  uint64_t value;
  size_t bitsUsed;
};

std::string FromBitString(const std::string& bits) {
  fts_testing::BitWriter writer;
  // Put starts each new byte as zero, so a string that ends inside a byte is padded with 0 bits.
  for (const char bit : bits) writer.Put(bit == '1');
  return writer.bytes();
}

TEST(ReadScaleRoot, RootTwoTable) {
  // With root 2, "1011" has one prefix 1, a 0 and two value bits: 4 + 3 = 7. A second prefix 1
  // adds a value bit, so "110101" is 8 + 5 = 13. Without a prefix 1 the two bits are the value
  // itself.
  const std::vector<ScaleRootCase> cases = {
      {"010", 2, 3}, {"1011", 7, 4}, {"110101", 13, 6}, {"000", 0, 3}, {"011", 3, 3}, {"1000", 4, 4},
  };
  for (const ScaleRootCase& c : cases) {
    const std::string bytes = FromBitString(c.bits);
    BitCursor cursor;
    uint64_t value = 0;
    ASSERT_TRUE(ReadScaleRoot(bytes, cursor, 2, 2, value)) << c.bits;
    EXPECT_EQ(value, c.value) << c.bits;
    // A fresh cursor counts as 0 bits; after three bits bitIndex is 4, and 7 - 4 = 3.
    EXPECT_EQ(cursor.byteOffset * 8 + (7 - cursor.bitIndex), c.bitsUsed) << c.bits;
  }
}

TEST(ReadScaleRoot, TwiceOnOneByte) {
  // 0x40 is 010 000 00: two codes of three bits, leaving the cursor on bit 1 of the same byte.
  const std::string bytes = Bytes({0x40});
  BitCursor cursor;
  uint64_t first = 0;
  uint64_t second = 0;
  ASSERT_TRUE(ReadScaleRoot(bytes, cursor, 2, 2, first));
  ASSERT_TRUE(ReadScaleRoot(bytes, cursor, 2, 2, second));
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(cursor.byteOffset, 0u);
  EXPECT_EQ(cursor.bitIndex, 1);
}

TEST(ReadScaleRoot, SameValueWhereverTheCodeFallsInItsBytes) {
  for (const uint64_t value : {uint64_t{0}, uint64_t{5}, uint64_t{13}, uint64_t{300}, uint64_t{65535},
                               uint64_t{1} << 40}) {
    // The leading zero bits shift the code through all eight starting positions, and the cursor is
    // set just past them. At root 4, 1 << 40 takes 37 ones, a 0 and 40 value bits, so it spans
    // many bytes.
    for (unsigned lead = 0; lead < 8; ++lead) {
      fts_testing::BitWriter writer;
      writer.PutBits(0, lead);
      writer.PutScaleRoot(value, 4);
      BitCursor cursor;
      cursor.bitIndex = static_cast<uint8_t>(7 - lead);
      uint64_t decoded = 0;
      ASSERT_TRUE(ReadScaleRoot(writer.bytes(), cursor, 2, 4, decoded)) << value << " after " << lead;
      EXPECT_EQ(decoded, value) << value << " after " << lead;
    }
  }
}

TEST(ReadScaleRoot, RefusesWhatItCannotDecode) {
  const std::string zeros = Bytes({0x00, 0x00});
  const std::string ones = std::string(16, '\xFF');
  // Three ones at root 4 call for 6 value bits, but only 4 bits of the byte are left after the
  // prefix.
  const std::string cut = FromBitString("1110");  // needs 4 value bits past the byte
  struct Case {
    const char* label;
    const std::string& bytes;
    uint8_t scale;
    uint8_t root;
    uint8_t bitIndex;
  };
  for (const Case& c : {Case{"scale 3", zeros, 3, 2, 7}, Case{"bit index 8", zeros, 2, 2, 8},
                        Case{"unary past the end", ones, 2, 2, 7}, Case{"value past the end", cut, 2, 4, 7},
                        Case{"wider than 64 bits", zeros, 2, 64, 7}}) {
    BitCursor cursor;
    cursor.bitIndex = c.bitIndex;
    uint64_t value = 0;
    EXPECT_FALSE(ReadScaleRoot(c.bytes, cursor, c.scale, c.root, value)) << c.label;
    // A refusal overwrites the 0 set above with UINT64_MAX, and the cursor stays put even when the
    // prefix itself was readable.
    EXPECT_EQ(value, UINT64_MAX) << c.label;
    EXPECT_EQ(cursor.byteOffset, 0u) << c.label;
    EXPECT_EQ(cursor.bitIndex, c.bitIndex) << c.label;
  }
}

TEST(ReadUnary, CountsOnesAndCrossesBytes) {
  // Bit 0 of the first byte is a 0: no ones, and the cursor moves to the next byte.
  const std::string bytes = Bytes({0xFE, 0xC0});
  BitCursor cursor;
  cursor.bitIndex = 0;
  // Starts at a value the read must replace, so a count of zero has to be written.
  uint64_t ones = 99;
  ASSERT_TRUE(ReadUnary(bytes, cursor, ones));
  EXPECT_EQ(ones, 0u);
  EXPECT_EQ(cursor.byteOffset, 1u);
  EXPECT_EQ(cursor.bitIndex, 7);

  // From bit 7, 0xFE gives seven ones, and its closing 0 is the byte's last bit, so the cursor
  // ends at the same place as above.
  BitCursor fromStart;
  ASSERT_TRUE(ReadUnary(bytes, fromStart, ones));
  EXPECT_EQ(ones, 7u);
  EXPECT_EQ(fromStart.byteOffset, 1u);
  EXPECT_EQ(fromStart.bitIndex, 7);

  // Continues in the second byte, 0xC0: two ones and the closing 0 use bits 7 to 5.
  fromStart.bitIndex = 7;
  ASSERT_TRUE(ReadUnary(bytes, fromStart, ones));
  EXPECT_EQ(ones, 2u);
  EXPECT_EQ(fromStart.bitIndex, 4);
}

}  // namespace

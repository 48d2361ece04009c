// The LZX decoder on streams written here bit by bit: uncompressed, verbatim and
// aligned-offset blocks, matches of every kind, blocks running across frames, and
// streams that are damaged or that the decoder does not take.
#include "lzx/lzx_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kWindowBits = 16;  // 32 position slots: a main tree of 512 symbols
constexpr int kMainSymbols = 512;
constexpr int kCodeBits = 9;     // every main symbol gets a 9-bit code
constexpr uint32_t kFrame = LzxDecoder::kFrameBytes;

// Writes an LZX stream: bits into 16-bit little-endian words, most significant bit
// first; each frame's bytes end at a word boundary, as the decoder reads them.
class StreamWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      word_ = static_cast<uint16_t>((word_ << 1) | ((value >> i) & 1));
      if (++used_ == 16) FlushWord();
    }
  }
  void Header(bool translation = false) { Bits(translation ? 1 : 0, 1); }
  void BlockHeader(uint32_t type, uint32_t size) {
    Bits(type, 3);
    Bits(size >> 8, 16);
    Bits(size & 0xFF, 8);
  }
  // An uncompressed block: padding to the next word (a whole word when at one),
  // the three repeated offsets, the bytes and a pad byte after an odd count.
  void UncompressedBlock(const std::string& bytes, uint32_t r0 = 1, uint32_t r1 = 1, uint32_t r2 = 1) {
    BlockHeader(3, static_cast<uint32_t>(bytes.size()));
    Bits(0, used_ == 0 ? 16 : 16 - used_);
    for (uint32_t r : {r0, r1, r2}) {
      for (int i = 0; i < 4; ++i) frame_.push_back(static_cast<uint8_t>(r >> (8 * i)));
    }
    frame_.insert(frame_.end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2 != 0) frame_.push_back(0);
  }
  // A verbatim (type 1) or aligned (type 2) block header with its trees: every main
  // symbol 9 bits long, no length tree (so matches are 2 to 8 bytes), and for an
  // aligned block every aligned symbol 3 bits long.
  void CompressedBlockHeader(uint32_t type, uint32_t size) {
    BlockHeader(type, size);
    if (type == 2) {
      for (int i = 0; i < 8; ++i) Bits(3, 3);
    }
    Lengths(0, 256, kCodeBits);
    Lengths(256, kMainSymbols, kCodeBits);
    LengthTreeLengths();
  }
  void Literal(uint8_t byte) { Bits(byte, kCodeBits); }
  // A match of 2 to 8 bytes at `offset`; slots 0 to 2 are the repeated offsets.
  void Match(uint32_t length, uint32_t offset, bool aligned = false) {
    const uint32_t formatted = offset + 2;
    int slot = 3;
    while (slot + 1 < 32 && Base(slot + 1) <= formatted) ++slot;
    MatchSymbol(length, slot);
    const int extra = ExtraBits(slot);
    const uint32_t value = formatted - Base(slot);
    if (aligned && extra >= 3) {
      Bits(value >> 3, extra - 3);
      Bits(value & 7, 3);
    } else {
      Bits(value, extra);
    }
  }
  void RepeatedMatch(uint32_t length, int slot) { MatchSymbol(length, slot); }
  int BitsIntoWord() const { return used_; }

  // Ends the frame's bytes at a word boundary and starts the next frame's.
  std::vector<uint8_t> EndFrame() {
    if (used_ != 0) Bits(0, 16 - used_);
    std::vector<uint8_t> frame;
    frame.swap(frame_);
    return frame;
  }

 private:
  static int ExtraBits(int slot) { return slot < 4 ? 0 : std::min(slot / 2 - 1, 17); }
  static uint32_t Base(int slot) {
    uint32_t base = 0;
    for (int s = 0; s < slot; ++s) base += uint32_t{1} << ExtraBits(s);
    return base;
  }
  void MatchSymbol(uint32_t length, int slot) {
    Bits(256 + static_cast<uint32_t>(slot) * 8 + (length - 2), kCodeBits);
  }
  void FlushWord() {
    frame_.push_back(static_cast<uint8_t>(word_ & 0xFF));
    frame_.push_back(static_cast<uint8_t>(word_ >> 8));
    word_ = 0;
    used_ = 0;
  }
  // A pretree giving symbols 0 and `change` one bit each, then the changes that
  // take lengths [first, last) from what they were to `length`.
  void Lengths(int first, int last, uint8_t length) {
    const uint32_t change = (previous_[first] + 17u - length) % 17;
    for (uint32_t symbol = 0; symbol < 20; ++symbol) Bits(symbol == 0 || symbol == (change == 0 ? 1 : change) ? 1 : 0, 4);
    for (int i = first; i < last; ++i) {
      Bits(change == 0 ? 0 : 1, 1);
      previous_[i] = length;
    }
  }
  void LengthTreeLengths() {
    for (uint32_t symbol = 0; symbol < 20; ++symbol) Bits(symbol < 2 ? 1 : 0, 4);
    for (int i = 0; i < 249; ++i) Bits(0, 1);  // change 0: every length stays 0
  }

  std::vector<uint8_t> frame_;
  uint16_t word_ = 0;
  int used_ = 0;
  std::vector<uint8_t> previous_ = std::vector<uint8_t>(kMainSymbols, 0);
};

std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

std::string DecodeOne(const std::vector<uint8_t>& frame, uint32_t frameBytes, bool last = true) {
  LzxDecoder decoder(kWindowBits);
  if (decoder.DecodeFrame(frame, frameBytes, last) != LzxDecoder::FrameResult::kDecoded) return "(damaged)";
  return Text(decoder.Frame());
}

TEST(LzxDecoder, UncompressedBlocksWithTheirPadding) {
  StreamWriter writer;
  writer.Header();
  writer.UncompressedBlock("odd");  // three bytes and a pad byte
  writer.UncompressedBlock("even");
  EXPECT_EQ(DecodeOne(writer.EndFrame(), 7), "oddeven");
}

// An uncompressed block whose header ends on a word boundary is padded by a whole
// word. A verbatim block of just enough literals puts the header there.
TEST(LzxDecoder, UncompressedBlockAtAWordBoundary) {
  auto verbatimThenRaw = [](uint32_t literals, bool& atBoundary) {
    StreamWriter writer;
    writer.Header();
    writer.CompressedBlockHeader(1, literals);
    for (uint32_t i = 0; i < literals; ++i) writer.Literal('v');
    atBoundary = (writer.BitsIntoWord() + 27) % 16 == 0;  // 27: the block header's bits
    writer.UncompressedBlock("raw!");
    return writer.EndFrame();
  };
  uint32_t literals = 1;
  bool atBoundary = false;
  while (verbatimThenRaw(literals, atBoundary), !atBoundary) ++literals;
  const std::vector<uint8_t> frame = verbatimThenRaw(literals, atBoundary);
  EXPECT_EQ(DecodeOne(frame, literals + 4), std::string(literals, 'v') + "raw!");
}

TEST(LzxDecoder, VerbatimLiteralsAndMatches) {
  StreamWriter writer;
  writer.Header();
  writer.CompressedBlockHeader(1, 23);
  for (char c : std::string("abc")) writer.Literal(static_cast<uint8_t>(c));
  writer.Match(6, 3);           // abcabc: the offset is below the length
  writer.Match(4, 1);           // cccc: a run from the byte before
  writer.RepeatedMatch(3, 0);   // ccc: the same offset again
  writer.Match(4, 12);          // bcab, through slot 7's extra bits
  writer.RepeatedMatch(3, 1);   // bbb: the offset before (1), which becomes the latest
  EXPECT_EQ(DecodeOne(writer.EndFrame(), 23), "abcabcabccccccccbcabbbb");
}

TEST(LzxDecoder, AlignedOffsetsSplitTheirExtraBits) {
  StreamWriter writer;
  writer.Header();
  std::string expected;
  const uint32_t size = 300 + 8;
  writer.CompressedBlockHeader(2, size);
  for (uint32_t i = 0; i < 300; ++i) {
    const uint8_t byte = static_cast<uint8_t>('A' + (i * 7) % 26);
    writer.Literal(byte);
    expected += static_cast<char>(byte);
  }
  writer.Match(4, 100, /*aligned=*/true);  // slot 13: 2 verbatim bits and 3 aligned ones
  writer.Match(4, 290, /*aligned=*/true);  // slot 16: 4 verbatim bits and 3 aligned ones
  expected += expected.substr(expected.size() - 100, 4);
  expected += expected.substr(expected.size() - 290, 4);
  EXPECT_EQ(DecodeOne(writer.EndFrame(), size), expected);
}

// A block of a frame and a half: its trees come once, the second frame's bytes
// start at a word boundary of their own, and a match reaches back into frame one.
TEST(LzxDecoder, BlocksRunAcrossFrames) {
  StreamWriter writer;
  writer.Header();
  const uint32_t size = kFrame + kFrame / 2;
  writer.CompressedBlockHeader(1, size);
  std::string expected;
  auto literal = [&](uint32_t i) {
    const uint8_t byte = static_cast<uint8_t>(i * 31 + i / 256);
    writer.Literal(byte);
    expected += static_cast<char>(byte);
  };
  for (uint32_t i = 0; i < kFrame; ++i) literal(i);
  const std::vector<uint8_t> first = writer.EndFrame();
  writer.Match(8, 20000);
  expected += expected.substr(expected.size() - 20000, 8);
  for (uint32_t i = 8; i < kFrame / 2; ++i) literal(i);
  const std::vector<uint8_t> second = writer.EndFrame();

  LzxDecoder decoder(kWindowBits);
  ASSERT_EQ(decoder.DecodeFrame(first, kFrame, false), LzxDecoder::FrameResult::kDecoded);
  EXPECT_EQ(Text(decoder.Frame()), expected.substr(0, kFrame));
  ASSERT_EQ(decoder.DecodeFrame(second, kFrame / 2, true), LzxDecoder::FrameResult::kDecoded);
  EXPECT_EQ(Text(decoder.Frame()), expected.substr(kFrame));
}

// The last frame of a stream may end inside a match; another frame may not.
TEST(LzxDecoder, OnlyTheLastFrameCutsAMatch) {
  StreamWriter writer;
  writer.Header();
  writer.CompressedBlockHeader(1, 10);
  writer.Literal('x');
  writer.Match(8, 1);
  writer.Match(8, 1);  // 7 bytes past the frame's 10
  const std::vector<uint8_t> frame = writer.EndFrame();
  EXPECT_EQ(DecodeOne(frame, 10, /*last=*/true), "xxxxxxxxxx");
  EXPECT_EQ(DecodeOne(frame, 10, /*last=*/false), "(damaged)");
}

TEST(LzxDecoder, RefusesDamagedAndUnsupportedStreams) {
  using Result = LzxDecoder::FrameResult;
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
    Result expected;
    uint32_t frameBytes = 4;
  };
  std::vector<Case> cases;
  {
    StreamWriter writer;
    writer.Header(/*translation=*/true);
    writer.UncompressedBlock("abcd");
    cases.push_back({"x86 translation on", writer.EndFrame(), Result::kUnsupported});
  }
  for (uint32_t type : {0u, 4u, 7u}) {
    StreamWriter writer;
    writer.Header();
    writer.BlockHeader(type, 4);
    cases.push_back({"block type not in LZX", writer.EndFrame(), Result::kDamaged});
  }
  {
    StreamWriter writer;
    writer.Header();
    writer.CompressedBlockHeader(1, 4);
    writer.Literal('a');
    writer.Match(3, 2);  // two bytes back, with one decoded
    cases.push_back({"match before the stream's start", writer.EndFrame(), Result::kDamaged});
  }
  {
    StreamWriter writer;
    writer.Header();
    writer.CompressedBlockHeader(1, 4000);
    for (int i = 0; i < 100; ++i) writer.Literal('a');
    std::vector<uint8_t> frame = writer.EndFrame();
    cases.push_back({"frame cut short of its symbols", frame, Result::kDamaged, 4000});
  }
  {
    StreamWriter writer;
    writer.Header();
    writer.UncompressedBlock(std::string(64, 'u'));
    std::vector<uint8_t> frame = writer.EndFrame();
    frame.resize(frame.size() - 10);
    cases.push_back({"raw bytes cut short", frame, Result::kDamaged, 64});
  }
  {
    StreamWriter writer;
    writer.Header();
    writer.BlockHeader(1, 4);
    for (int i = 0; i < 20; ++i) writer.Bits(1, 4);  // twenty 1-bit codes over-fill the pretree
    cases.push_back({"over-full pretree", writer.EndFrame(), Result::kDamaged});
  }
  cases.push_back({"no bytes at all", {}, Result::kDamaged});
  for (const Case& c : cases) {
    LzxDecoder decoder(kWindowBits);
    EXPECT_EQ(decoder.DecodeFrame(c.frame, c.frameBytes, true), c.expected) << c.what;
  }
}

}  // namespace

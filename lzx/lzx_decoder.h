// The LZX codec: decodes an LZX stream one frame of 32 KiB at a time. It knows
// nothing of the files that carry such streams; their reader says where each
// frame's bytes lie and where the stream resets.
//
// In:  a frame's compressed bytes, whole (bounded by where the next frame starts);
//      how many bytes the frame decodes to (kFrameBytes, less for the stream's last);
//      whether it is the stream's last frame, which may stop inside a match.
//      The window size (2^15 to 2^21 bytes) is fixed when the decoder is made.
//      Reset points: the caller calls Reset before the first frame after each one;
//      between them the decoder keeps the window, the repeated offsets and the trees
//      from frame to frame, so frames are decoded in order from a reset point.
// Out: kDecoded, and Frame() holds the frame's bytes until the next call.
// Refused: kDamaged for bytes that are not a sound LZX frame (a tree that does not
//      check, a match outside the window or the frame, a frame that needs more bits
//      than it has); kUnsupported for a sound stream of a kind not decoded here (the
//      x86 call translation, which help compilers do not turn on). A refused frame
//      leaves the decoder unusable until Reset.
//
// Nothing a stream says can make the decoder read or write outside its buffers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "lzx/lzx_bit_reader.h"
#include "lzx/lzx_huffman.h"

class LzxDecoder {
 public:
  static constexpr uint32_t kFrameBytes = 0x8000;
  static constexpr int kSmallestWindowBits = 15;
  static constexpr int kLargestWindowBits = 21;

  enum class FrameResult {
    kDecoded,
    // The bytes are not a sound LZX frame.
    kDamaged,
    // A sound stream this decoder does not decode: one with the x86 call
    // translation turned on, which help compilers do not use.
    kUnsupported,
  };

  // `windowBits` from kSmallestWindowBits to kLargestWindowBits.
  explicit LzxDecoder(int windowBits);

  // Starts the stream afresh, as it does at every reset point.
  void Reset();

  // Decodes the next frame, of `frameBytes` bytes (1 to kFrameBytes), from
  // `compressed`. The last frame of a stream may stop in the middle of a match or
  // block: it is cut at `frameBytes`. On kDecoded, Frame() holds the bytes until the
  // next call.
  FrameResult DecodeFrame(std::span<const uint8_t> compressed, uint32_t frameBytes, bool lastFrame);
  std::span<const uint8_t> Frame() const { return {buffer_.get() + frameStart_, frameLength_}; }

 private:
  enum BlockType : uint32_t { kNoBlock = 0, kVerbatim = 1, kAligned = 2, kUncompressed = 3 };
  static constexpr int kMainTreeBase = 256;
  static constexpr int kLengthSymbols = 249;
  static constexpr int kAlignedSymbols = 8;
  static constexpr int kPretreeSymbols = 20;
  static constexpr int kMaxPositionSlots = 50;

  bool ReadBlockHeader(LzxBitReader& bits);
  bool ReadTrees(LzxBitReader& bits);
  bool ReadLengths(LzxBitReader& bits, std::span<uint8_t> lengths);
  // Decodes `count` bytes of the current verbatim or aligned block at `position`;
  // `mayCut` lets the last match run past them, cut off.
  bool DecodeSymbols(LzxBitReader& bits, uint32_t position, uint32_t count, bool mayCut);
  // Copies a match to `position`, where bytes from `historyStart` on may be
  // referred to.
  bool CopyMatch(uint32_t position, uint32_t end, uint32_t historyStart, uint32_t offset, uint32_t length,
                 bool mayCut);

  // Moves the last window's worth of history to the buffer's start when the next
  // frame would not fit after it.
  void MakeRoomForFrame();

  const int windowBits_;
  const uint32_t windowSize_;
  const int positionSlots_;
  // The window's history and the frame being decoded, in a straight line: a match
  // never wraps, and a copy may run a little past its end into bytes not yet written.
  // Not cleared: a decoder is made for every file a search opens, and no byte of it
  // is read before the stream has written it.
  const size_t bufferSize_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t position_ = 0;         // where the next frame starts in the buffer
  uint64_t sinceReset_ = 0;       // bytes decoded since the stream's reset point
  uint32_t frameStart_ = 0;
  uint32_t frameLength_ = 0;
  bool usable_ = true;

  bool headerRead_ = false;
  uint32_t blockType_ = kNoBlock;
  uint32_t blockLength_ = 0;
  uint32_t blockRemaining_ = 0;
  std::array<uint32_t, 3> repeated_{1, 1, 1};

  std::array<uint8_t, kMainTreeBase + 8 * kMaxPositionSlots> mainLengths_{};
  std::array<uint8_t, kLengthSymbols> lengthLengths_{};
  // Table sizes: most codes of each tree are looked up at once, and the tables are
  // small enough that filling them for every block stays cheap.
  static constexpr int kMainTableBits = 10;
  static constexpr int kLengthTableBits = 8;
  static constexpr int kAlignedTableBits = 7;
  LzxHuffmanCode mainTree_{kMainTableBits};
  LzxHuffmanCode lengthTree_{kLengthTableBits};
  LzxHuffmanCode alignedTree_{kAlignedTableBits};
  LzxHuffmanCode pretree_{6};
};

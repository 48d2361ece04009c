// The two records chmlib sets LZX decompression up from, the control data and the
// reset table's header, decoded as chmlib decodes them: the container check asks
// whether chmlib can run on them, our own reader decompresses by them, and both
// must agree with chmlib on where the stream resets.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lzx/lzx_decoder.h"

// The codec's frame and window sizes, as the records name them.
inline constexpr uint32_t kLzxFrameBytes = LzxDecoder::kFrameBytes;
inline constexpr int kSmallestLzxWindowBits = LzxDecoder::kSmallestWindowBits;
inline constexpr int kLargestLzxWindowBits = LzxDecoder::kLargestWindowBits;
// chmlib reads a frame's compressed bytes into a buffer this much larger than the
// frame's uncompressed size; no sound frame needs more.
inline constexpr uint64_t kCompressedFrameSlack = 6144;

inline constexpr size_t kLzxControlDataMinSize = 0x18;
inline constexpr size_t kResetTableHeaderSize = 0x28;
// Each frame's entry in the reset table: where its compressed bytes start.
inline constexpr uint32_t kResetTableEntrySize = 8;
inline constexpr uint32_t kResetTableVersion = 2;

struct LzxControlData {
  uint32_t resetInterval = 0;  // in bytes, once chmlib has scaled it (wrapping as its fields do)
  uint32_t windowSize = 0;     // likewise
  uint32_t windowsPerReset = 0;
  bool accepted = false;       // chmlib's own test passes and it turns compression on

  // Frames from one reset point to the next, as chmlib counts them; only for
  // accepted control data.
  uint32_t ResetFrames() const { return resetInterval / (windowSize / 2) * windowsPerReset; }
  int WindowBits() const { return std::countr_zero(windowSize); }
};

// `bytes` holds at least kLzxControlDataMinSize bytes.
LzxControlData DecodeLzxControlData(std::string_view bytes);

struct ResetTableHeader {
  uint32_t version = 0;
  uint32_t frameCount = 0;
  uint32_t entrySize = 0;
  uint32_t tableOffset = 0;
  uint64_t uncompressedLength = 0;
  uint64_t compressedLength = 0;
  uint64_t frameSize = 0;
};

// `bytes` holds at least kResetTableHeaderSize bytes.
ResetTableHeader DecodeResetTableHeader(std::string_view bytes);

// Reads a CHM file's compressed section (section 1) with our own LZX decoder: the
// reset table says where each 32 KiB frame's compressed bytes start, the control
// data how often the stream resets, and decoded frames are kept, the least recently
// used going first, so that the many small reads of an index lookup decode each
// frame once.
//
// It reads only streams laid out as help compilers write them (frames of 32 KiB, a
// version-2 reset table, LZX control data); ReadLayout refuses others, and the
// caller reads those through chmlib. A frame that is not sound LZX is damaged: the
// read stops before it, and every later read of it or of the frames after it up to
// the next reset point stops there too, so a damaged stream reads the same on every
// run. Only a sound stream this decoder does not take (kUnsupported) is worth
// handing to chmlib, which decodes whatever bytes it is given.
// Not for use by two threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lzx/lzx_decoder.h"

class CompressedSectionReader {
 public:
  // How the stream is laid out, from the control data and the reset table.
  struct Layout {
    int windowBits = 0;
    uint32_t framesPerReset = 0;
    uint64_t uncompressedLength = 0;
    uint64_t compressedLength = 0;
    // Where each frame's compressed bytes start in the content file.
    std::vector<uint64_t> frameStarts;
  };

  // Reads `count` bytes at `offset` of the content file, the uncompressed internal
  // file holding the compressed stream; returns how many it read.
  using ContentReader = std::function<uint64_t(uint64_t offset, uint8_t* into, uint64_t count)>;

  // The layout of the stream from its records' bytes, or nothing when this reader
  // does not take such a stream. `contentLength` is the content file's length.
  static std::optional<Layout> ReadLayout(std::string_view controlData, std::string_view resetTable,
                                          uint64_t contentLength);

  // At most this many decoded frames are kept: 4 MiB.
  static constexpr size_t kFramesKept = 128;

  // `framesKept` (1 to kFramesKept): fewer for a reader that reads in storage order.
  CompressedSectionReader(Layout layout, ContentReader content, size_t framesKept = kFramesKept);
  // Hands the kept frames' buffers to the next reader (FrameBufferPool).
  ~CompressedSectionReader();
  CompressedSectionReader(const CompressedSectionReader&) = delete;
  CompressedSectionReader& operator=(const CompressedSectionReader&) = delete;

  // Why a read gave fewer bytes than asked.
  enum class Refusal {
    kNone,
    // A frame's bytes are not sound LZX, are missing from the content file, or lie
    // beyond the stream's frames.
    kDamaged,
    // A sound frame of a kind our decoder does not decode.
    kUnsupported,
  };
  struct Reading {
    uint64_t copied = 0;
    Refusal refusal = Refusal::kNone;
  };

  // Copies `count` bytes at `start` of the uncompressed section into `into`, as far
  // as the frames they need can be decoded: `copied` bytes from `start` are the
  // section's own, and when fewer than `count`, `refusal` says why.
  Reading ReadAsFarAsSound(uint64_t start, uint8_t* into, uint64_t count);
  // ReadAsFarAsSound, all or nothing: false when not every byte could be read, and
  // `into` then holds nothing the caller may use.
  bool Read(uint64_t start, uint8_t* into, uint64_t count) {
    return ReadAsFarAsSound(start, into, count).refusal == Refusal::kNone;
  }

 private:
  struct KeptFrame {
    uint64_t frame = 0;
    uint64_t lastUse = 0;
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t length = 0;
  };

  // The decoded frame, or null with `refusal` saying why it cannot be had.
  const KeptFrame* Frame(uint64_t frame, Refusal& refusal);
  // Decodes from `first` up to and including `last`, keeping each frame.
  KeptFrame* DecodeFrames(uint64_t first, uint64_t last, Refusal& refusal);
  uint64_t ResetPointOf(uint64_t frame) const { return frame - frame % layout_.framesPerReset; }
  KeptFrame& SlotFor(uint64_t frame);
  uint32_t FrameLength(uint64_t frame) const;

  Layout layout_;
  ContentReader content_;
  std::unique_ptr<LzxDecoder> decoder_;
  // The frame the decoder would decode next without starting over; none after a
  // failure.
  std::optional<uint64_t> decoderNext_;
  size_t framesKept_;
  std::vector<KeptFrame> kept_;
  std::unordered_map<uint64_t, size_t> slotOfFrame_;
  // Reset point -> its first frame found damaged: no frame from there up to the
  // next reset point can be decoded, and none is tried again.
  std::unordered_map<uint64_t, uint64_t> damagedFrom_;
  KeptFrame* lastFound_ = nullptr;
  uint64_t uses_ = 0;
  std::vector<uint8_t> compressed_;
};

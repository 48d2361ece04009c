// Fuzz target: the LZX decoder of the compressed section, frame by frame and through
// the section reader's frame cache.
//
// Input: a switches byte (window bits 15 + b % 7; frames per reset 1 + (b >> 3) % 4;
// 0x20: the last frame is the stream's last, which may stop inside a match; 0x40:
// read the stream through the section reader as well), a read-plan byte, then up to
// 8 frames separated by the part marker. Each frame is 2 bytes little-endian length
// (1 + v % 32768) followed by its compressed bytes.
//
// The frames are decoded in order by one decoder, reset at every reset point and
// after any frame it refuses; a decoded frame must be exactly as long as asked. The
// section reader then gets the frames as one content file (every frame 32 KiB but
// the last) and reads ranges picked by the plan byte in an order that makes it go
// back to reset points and on from cached frames. A frame the reader takes is one
// no longer than any sound frame (kCompressedFrameSlack past a frame's size) that
// decodes, as do the frames before it from its reset point; a range of such frames
// must read as the very bytes a straight decoding of them gave, and a range that
// needs any other frame must be refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chm/compressed_section_reader.h"
#include "lzx/lzx_decoder.h"
#include "chm/lzx_stream_records.h"
#include "fuzz/input_parts.h"

namespace {

// Eight frames of up to 32 KiB compress to a little more than 256 KiB at worst.
constexpr size_t kMaxInputBytes = 300 * 1024;
constexpr size_t kMaxFrames = 8;
constexpr uint64_t kFrame = LzxDecoder::kFrameBytes;
// The section reader refuses a frame whose compressed bytes are longer than this, as
// chmlib does: no sound frame needs more.
constexpr uint64_t kMaxCompressedFrame = kFrame + kCompressedFrameSlack;
constexpr int kReads = 12;

struct Switches {
  int windowBits;
  uint32_t framesPerReset;
  bool lastFrameCut;
  bool throughSectionReader;
};

Switches ReadSwitches(uint8_t b) {
  return {LzxDecoder::kSmallestWindowBits + b % 7, 1u + (b >> 3) % 4u, (b & 0x20u) != 0, (b & 0x40u) != 0};
}

struct FrameInput {
  uint32_t length;
  std::span<const uint8_t> compressed;
};

// SplitInput pads to the count asked with empty parts; only the parts that were
// there are frames, an empty one included.
size_t PartsPresent(std::string_view input) {
  size_t count = 1;
  for (size_t at = input.find(fuzzing::kPartSeparator); at != std::string_view::npos && count < kMaxFrames;
       at = input.find(fuzzing::kPartSeparator, at + fuzzing::kPartSeparator.size())) {
    ++count;
  }
  return count;
}

std::vector<FrameInput> ReadFrames(std::string_view input) {
  const size_t present = PartsPresent(input);
  std::vector<FrameInput> frames;
  for (std::string_view part : fuzzing::SplitInput(input, present)) {
    const uint32_t low = fuzzing::TakeByte(part);
    const uint32_t high = fuzzing::TakeByte(part);
    frames.push_back({1 + ((high << 8) | low) % static_cast<uint32_t>(kFrame),
                      {reinterpret_cast<const uint8_t*>(part.data()), part.size()}});
  }
  return frames;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Decodes the frames in order, each as long as its input says, resetting at every
// reset point and after any frame the decoder refuses, so that decoding goes on
// from a refusal.
void DecodeStraight(const Switches& switches, const std::vector<FrameInput>& frames) {
  LzxDecoder decoder(switches.windowBits);
  for (size_t i = 0; i < frames.size(); ++i) {
    const bool last = i + 1 == frames.size();
    if (i % switches.framesPerReset == 0) decoder.Reset();
    const auto result = decoder.DecodeFrame(frames[i].compressed, frames[i].length, last && switches.lastFrameCut);
    if (result != LzxDecoder::FrameResult::kDecoded) {
      decoder.Reset();
      continue;
    }
    Check(decoder.Frame().size() == frames[i].length);
  }
}

// Each frame's bytes as the section reader must give them (every frame but the last
// a full frame), or nothing for a frame it must refuse: one longer than any sound
// frame, one the decoder refuses, and every frame after such a one up to the next
// reset point, as those need its bytes.
std::vector<std::optional<std::vector<uint8_t>>> DecodeAsSection(const Switches& switches,
                                                                  const std::vector<FrameInput>& frames) {
  LzxDecoder decoder(switches.windowBits);
  std::vector<std::optional<std::vector<uint8_t>>> decoded(frames.size());
  bool refusedSinceReset = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    const bool last = i + 1 == frames.size();
    const uint32_t length = last ? frames[i].length : static_cast<uint32_t>(kFrame);
    if (i % switches.framesPerReset == 0) {
      decoder.Reset();
      refusedSinceReset = false;
    }
    if (refusedSinceReset) continue;
    if (frames[i].compressed.size() > kMaxCompressedFrame ||
        decoder.DecodeFrame(frames[i].compressed, length, last) != LzxDecoder::FrameResult::kDecoded) {
      refusedSinceReset = true;
      continue;
    }
    const std::span<const uint8_t> bytes = decoder.Frame();
    Check(bytes.size() == length);
    decoded[i].emplace(bytes.begin(), bytes.end());
  }
  return decoded;
}

// The frames end to end, as the content file holds them, and the layout the reset
// table and control data would give for it.
struct Section {
  std::vector<uint8_t> content;
  CompressedSectionReader::Layout layout;
};

Section MakeSection(const Switches& switches, const std::vector<FrameInput>& frames) {
  Section section;
  section.layout.windowBits = switches.windowBits;
  section.layout.framesPerReset = switches.framesPerReset;
  for (const FrameInput& frame : frames) {
    section.layout.frameStarts.push_back(section.content.size());
    section.content.insert(section.content.end(), frame.compressed.begin(), frame.compressed.end());
  }
  section.layout.compressedLength = section.content.size();
  section.layout.uncompressedLength = (frames.size() - 1) * kFrame + frames.back().length;
  return section;
}

using fuzzing::Plan;

// Whether every frame that bytes [start, start + count) of the section need is one
// the reader takes; if so, `expected` gets those bytes.
bool ExpectedBytes(const std::vector<std::optional<std::vector<uint8_t>>>& decoded, uint64_t start, uint64_t count,
                   std::vector<uint8_t>& expected) {
  expected.clear();
  for (uint64_t at = start; at < start + count;) {
    const uint64_t frame = at / kFrame;
    if (frame >= decoded.size() || !decoded[frame]) return false;
    const std::vector<uint8_t>& bytes = *decoded[frame];
    const uint64_t within = at % kFrame;
    if (within >= bytes.size()) return false;
    const uint64_t n = std::min<uint64_t>(start + count - at, bytes.size() - within);
    expected.insert(expected.end(), bytes.begin() + static_cast<ptrdiff_t>(within),
                    bytes.begin() + static_cast<ptrdiff_t>(within + n));
    at += n;
  }
  return true;
}

void ReadThroughSection(const Switches& switches, uint8_t planSeed, const std::vector<FrameInput>& frames) {
  const std::vector<std::optional<std::vector<uint8_t>>> decoded = DecodeAsSection(switches, frames);
  Section section = MakeSection(switches, frames);
  const uint64_t length = section.layout.uncompressedLength;
  const std::vector<uint8_t>& content = section.content;
  CompressedSectionReader reader(std::move(section.layout), [&content](uint64_t offset, uint8_t* into, uint64_t count) {
    if (offset > content.size()) return uint64_t{0};
    const uint64_t n = std::min<uint64_t>(count, content.size() - offset);
    if (n > 0) std::memcpy(into, content.data() + offset, n);  // an empty frame comes with no buffer
    return n;
  });

  Plan plan(planSeed);
  std::vector<uint8_t> into;
  std::vector<uint8_t> expected;
  for (int i = 0; i <= kReads; ++i) {
    // The last read asks for one byte past the end, which must be refused.
    const uint64_t start = i == kReads ? length : plan.Below(length);
    const uint64_t count = i == kReads ? 1 : 1 + plan.Below(std::min<uint64_t>(length - start, 3 * kFrame));
    into.assign(count, 0);
    const bool read = reader.Read(start, into.data(), count);
    if (i == kReads) {
      Check(!read);
    } else if (ExpectedBytes(decoded, start, count, expected)) {
      Check(read && into == expected);
    } else {
      Check(!read);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const Switches switches = ReadSwitches(fuzzing::TakeByte(input));
  const uint8_t planSeed = fuzzing::TakeByte(input);
  const std::vector<FrameInput> frames = ReadFrames(input);

  DecodeStraight(switches, frames);
  if (switches.throughSectionReader) ReadThroughSection(switches, planSeed, frames);
  return 0;
}

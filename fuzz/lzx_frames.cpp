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
// the last), reads ranges picked by the plan byte in an order that makes it go back
// to reset points and on from cached frames, and must give the very bytes the
// straight decoding gave whenever that decoded every frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chm/compressed_section_reader.h"
#include "chm/lzx_decoder.h"
#include "fuzz/input_parts.h"

namespace {

// Eight frames of up to 32 KiB compress to a little more than 256 KiB at worst.
constexpr size_t kMaxInputBytes = 300 * 1024;
constexpr size_t kMaxFrames = 8;
constexpr uint64_t kFrame = LzxDecoder::kFrameBytes;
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

// Decodes the frames in order as the stream's reader would; returns the section's
// bytes when every frame decoded, else empty. With `sectionLengths` every frame but
// the last is a full frame, as the section reader takes them.
std::vector<uint8_t> DecodeStraight(const Switches& switches, const std::vector<FrameInput>& frames,
                                    bool sectionLengths) {
  LzxDecoder decoder(switches.windowBits);
  std::vector<uint8_t> section;
  bool whole = true;
  for (size_t i = 0; i < frames.size(); ++i) {
    const bool last = i + 1 == frames.size();
    const uint32_t length = sectionLengths && !last ? static_cast<uint32_t>(kFrame) : frames[i].length;
    if (i % switches.framesPerReset == 0) decoder.Reset();
    const auto result = decoder.DecodeFrame(frames[i].compressed, length, last && (switches.lastFrameCut || sectionLengths));
    if (result != LzxDecoder::FrameResult::kDecoded) {
      whole = false;
      decoder.Reset();
      continue;
    }
    const std::span<const uint8_t> bytes = decoder.Frame();
    Check(bytes.size() == length);
    section.insert(section.end(), bytes.begin(), bytes.end());
  }
  if (!whole) section.clear();
  return section;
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

// A small generator, so that one plan byte picks a whole sequence of ranges.
class Plan {
 public:
  explicit Plan(uint8_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
  uint64_t Below(uint64_t bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return bound == 0 ? 0 : (state_ >> 33) % bound;
  }

 private:
  uint64_t state_;
};

void ReadThroughSection(const Switches& switches, uint8_t planSeed, const std::vector<FrameInput>& frames) {
  const std::vector<uint8_t> expected = DecodeStraight(switches, frames, true);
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
  for (int i = 0; i <= kReads; ++i) {
    // The last read asks for one byte past the end, which must be refused.
    const uint64_t start = i == kReads ? length : plan.Below(length);
    const uint64_t count = i == kReads ? 1 : 1 + plan.Below(std::min<uint64_t>(length - start, 3 * kFrame));
    into.assign(count, 0);
    const bool read = reader.Read(start, into.data(), count);
    if (i == kReads) {
      Check(!read);
    } else if (!expected.empty()) {
      Check(read && std::equal(into.begin(), into.end(), expected.begin() + static_cast<ptrdiff_t>(start)));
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

  DecodeStraight(switches, frames, false);
  if (switches.throughSectionReader) ReadThroughSection(switches, planSeed, frames);
  return 0;
}

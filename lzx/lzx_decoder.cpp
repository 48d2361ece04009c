#include "lzx/lzx_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPositionSlotsByWindowBits[] = {30, 32, 34, 36, 38, 42, 50};  // windows 2^15 .. 2^21

struct PositionSlots {
  std::array<uint8_t, 50> extraBits{};
  std::array<uint32_t, 50> base{};
};

// Slot s carries min(max(s/2 - 1, 0), 17) extra bits; each slot's base follows on
// from the one before it.
constexpr PositionSlots MakePositionSlots() {
  PositionSlots slots;
  uint32_t base = 0;
  for (int slot = 0; slot < 50; ++slot) {
    const int extra = slot < 4 ? 0 : std::min(slot / 2 - 1, 17);
    slots.extraBits[slot] = static_cast<uint8_t>(extra);
    slots.base[slot] = base;
    base += uint32_t{1} << extra;
  }
  return slots;
}

constexpr PositionSlots kSlots = MakePositionSlots();

constexpr uint32_t kMinMatch = 2;
constexpr uint32_t kPrimaryLengths = 7;

uint32_t U32FromBytes(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

}  // namespace

// Frames decoded after the history before it is moved down, and the room a copy may
// overrun its match by.
constexpr uint32_t kFramesBetweenMoves = 8;
constexpr uint32_t kCopyOverrun = 32;

LzxDecoder::LzxDecoder(int windowBits)
    : windowBits_(std::clamp(windowBits, kSmallestWindowBits, kLargestWindowBits)),
      windowSize_(uint32_t{1} << windowBits_),
      positionSlots_(kPositionSlotsByWindowBits[windowBits_ - kSmallestWindowBits]),
      bufferSize_(size_t{windowSize_} + kFramesBetweenMoves * kFrameBytes + kCopyOverrun),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(bufferSize_)) {
  Reset();
}

void LzxDecoder::MakeRoomForFrame() {
  if (position_ + kFrameBytes + kCopyOverrun <= bufferSize_) return;
  std::memmove(buffer_.get(), buffer_.get() + position_ - windowSize_, windowSize_);
  position_ = windowSize_;
}

void LzxDecoder::Reset() {
  position_ = 0;
  sinceReset_ = 0;
  frameStart_ = 0;
  frameLength_ = 0;
  usable_ = true;
  headerRead_ = false;
  blockType_ = kNoBlock;
  blockLength_ = 0;
  blockRemaining_ = 0;
  repeated_ = {1, 1, 1};
  mainLengths_.fill(0);
  lengthLengths_.fill(0);
}

LzxDecoder::FrameResult LzxDecoder::DecodeFrame(std::span<const uint8_t> compressed, uint32_t frameBytes,
                                                bool lastFrame) {
  if (!usable_ || frameBytes == 0 || frameBytes > kFrameBytes) return FrameResult::kDamaged;
  usable_ = false;  // until this frame has decoded whole
  LzxBitReader bits(compressed.data(), compressed.size());
  if (!headerRead_) {
    // The stream's first bit says whether x86 call addresses were translated.
    if (bits.Read(1) != 0) return FrameResult::kUnsupported;
    headerRead_ = true;
  }
  MakeRoomForFrame();
  const uint32_t start = position_;
  uint32_t done = 0;
  while (done < frameBytes) {
    if (blockRemaining_ == 0) {
      // An odd-sized uncompressed block is followed by one pad byte.
      if (blockType_ == kUncompressed && (blockLength_ & 1) != 0 && !bits.SkipRawByte()) {
        return FrameResult::kDamaged;
      }
      if (!ReadBlockHeader(bits) || bits.Overran()) return FrameResult::kDamaged;
      continue;
    }
    const uint32_t run = std::min(blockRemaining_, frameBytes - done);
    const bool cutsFrame = lastFrame && run == frameBytes - done;
    if (blockType_ == kUncompressed) {
      if (!bits.TakeRawBytes(buffer_.get() + start + done, run)) return FrameResult::kDamaged;
    } else if (!DecodeSymbols(bits, start + done, run, cutsFrame)) {
      return FrameResult::kDamaged;
    }
    blockRemaining_ -= run;
    done += run;
  }
  if (bits.Overran()) return FrameResult::kDamaged;
  frameStart_ = start;
  frameLength_ = frameBytes;
  position_ = start + frameBytes;
  sinceReset_ += frameBytes;
  usable_ = true;
  return FrameResult::kDecoded;
}

bool LzxDecoder::ReadBlockHeader(LzxBitReader& bits) {
  bits.Refill();
  blockType_ = bits.Take(3);
  const uint32_t high = bits.Take(16);
  blockLength_ = blockRemaining_ = (high << 8) | bits.Take(8);
  switch (blockType_) {
    case kVerbatim:
      return ReadTrees(bits);
    case kAligned: {
      std::array<uint8_t, kAlignedSymbols> aligned{};
      bits.Refill();
      for (uint8_t& length : aligned) length = static_cast<uint8_t>(bits.Take(3));
      return alignedTree_.Build(aligned) && ReadTrees(bits);
    }
    case kUncompressed: {
      bits.PadToWordForRawBytes();
      uint8_t offsets[12];
      if (!bits.TakeRawBytes(offsets, sizeof offsets)) return false;
      for (int i = 0; i < 3; ++i) repeated_[i] = U32FromBytes(offsets + 4 * i);
      return true;
    }
    default:
      return false;
  }
}

bool LzxDecoder::ReadTrees(LzxBitReader& bits) {
  const std::span<uint8_t> main(mainLengths_.data(), kMainTreeBase + 8 * positionSlots_);
  return ReadLengths(bits, main.first(kMainTreeBase)) && ReadLengths(bits, main.subspan(kMainTreeBase)) &&
         mainTree_.Build(main) && ReadLengths(bits, lengthLengths_) && lengthTree_.Build(lengthLengths_);
}

// Code lengths travel as changes to the previous block's lengths, coded with a
// pretree of their own, with runs of zeros and of one repeated change.
bool LzxDecoder::ReadLengths(LzxBitReader& bits, std::span<uint8_t> lengths) {
  std::array<uint8_t, kPretreeSymbols> pre{};
  bits.Refill();
  for (int i = 0; i < kPretreeSymbols; ++i) {
    if (i == 12) bits.Refill();  // 20 lengths of 4 bits are more than one refill holds
    pre[i] = static_cast<uint8_t>(bits.Take(4));
  }
  if (!pretree_.Build(pre)) return false;
  const auto changed = [](uint8_t length, uint32_t change) {
    return static_cast<uint8_t>((length + 17 - change) % 17);
  };
  size_t i = 0;
  while (i < lengths.size()) {
    bits.Refill();
    const uint32_t code = pretree_.Decode(bits);
    size_t run = 1;
    uint8_t value = 0;
    switch (code) {
      case 17:
        run = 4 + bits.Take(4);
        break;
      case 18:
        run = 20 + bits.Take(5);
        break;
      case 19: {
        run = 4 + bits.Take(1);
        const uint32_t change = pretree_.Decode(bits);
        if (change > 16) return false;
        value = changed(lengths[i], change);
        break;
      }
      default:
        if (code > 16) return false;
        value = changed(lengths[i], code);
        break;
    }
    if (run > lengths.size() - i) return false;
    std::fill_n(lengths.begin() + static_cast<ptrdiff_t>(i), run, value);
    i += run;
    if (bits.Overran()) return false;
  }
  return true;
}

bool LzxDecoder::DecodeSymbols(LzxBitReader& stream, uint32_t position, uint32_t count, bool mayCut) {
  // Local copies of the bit reader and the repeated offsets, whose addresses are
  // never taken: the window's byte stores could alias members or anything a
  // closure refers to, which would then be stored and reloaded at every symbol.
  LzxBitReader bits = stream;
  uint32_t r0 = repeated_[0], r1 = repeated_[1], r2 = repeated_[2];
  uint8_t* const window = buffer_.get();
  const uint32_t end = position + count;
  const bool aligned = blockType_ == kAligned;
  const auto mainTree = mainTree_.View<kMainTableBits>();
  const auto lengthTree = lengthTree_.View<kLengthTableBits>();
  const auto alignedTree = alignedTree_.View<kAlignedTableBits>();
  // A match reaches back only into bytes decoded since the reset point that the
  // buffer still holds.
  const uint32_t historyStart = static_cast<uint32_t>(position_ - std::min<uint64_t>(sinceReset_, position_));
  bool sound = true;
  while (position < end) {
    bits.Refill();
    uint32_t symbol = mainTree.Decode(bits);
    if (symbol < kMainTreeBase) {
      // A refill leaves bits for three main-tree codes: literals, the most common
      // symbols, come up to three a refill.
      window[position++] = static_cast<uint8_t>(symbol);
      if (position == end) break;
      symbol = mainTree.Decode(bits);
      if (symbol < kMainTreeBase) {
        window[position++] = static_cast<uint8_t>(symbol);
        if (position == end) break;
        symbol = mainTree.Decode(bits);
        if (symbol < kMainTreeBase) {
          window[position++] = static_cast<uint8_t>(symbol);
          continue;
        }
      }
      // The match's length code and position bits need a full buffer again.
      bits.Refill();
    }
    if (symbol == LzxHuffmanCode::kNoSymbol) {
      sound = false;
      break;
    }
    const uint32_t lengthHeader = (symbol - kMainTreeBase) & 7;
    const uint32_t slot = (symbol - kMainTreeBase) >> 3;
    uint32_t length = lengthHeader + kMinMatch;
    if (lengthHeader == kPrimaryLengths) {
      const uint32_t extra = lengthTree.Decode(bits);
      if (extra == LzxHuffmanCode::kNoSymbol) {
        sound = false;
        break;
      }
      length += extra;
    }
    uint32_t offset;
    if (slot == 0) {
      offset = r0;
    } else if (slot == 1) {
      offset = r1;
      r1 = r0;
      r0 = offset;
    } else if (slot == 2) {
      offset = r2;
      r2 = r0;
      r0 = offset;
    } else {
      const int extraBits = kSlots.extraBits[slot];
      uint32_t formatted = kSlots.base[slot];
      if (aligned && extraBits >= 3) {
        formatted += bits.Take(extraBits - 3) << 3;
        bits.Refill();
        const uint32_t low = alignedTree.Decode(bits);
        if (low == LzxHuffmanCode::kNoSymbol) {
          sound = false;
          break;
        }
        formatted += low;
      } else {
        formatted += bits.Take(extraBits);
      }
      offset = formatted - 2;
      r2 = r1;
      r1 = r0;
      r0 = offset;
    }
    if (!CopyMatch(position, end, historyStart, offset, length, mayCut)) {
      sound = false;
      break;
    }
    position = std::min(position + length, end);
  }
  stream = bits;
  repeated_ = {r0, r1, r2};
  return sound && !stream.Overran();
}

bool LzxDecoder::CopyMatch(uint32_t position, uint32_t end, uint32_t historyStart, uint32_t offset, uint32_t length,
                           bool mayCut) {
  if (length > end - position) {
    if (!mayCut) return false;
    length = end - position;
  }
  // Not before the history, nor beyond the window's reach (offset 0 wraps round).
  if (offset - 1 >= position - historyStart || offset > windowSize_) return false;
  uint8_t* const to = buffer_.get() + position;
  const uint8_t* from = to - offset;
  if (offset >= 16) {
    // Whole 16-byte pieces, each read before it is overwritten; the last may run up
    // to 31 bytes past the match, into bytes the stream has yet to write. Most
    // matches are short: two pieces without a loop cover them.
    std::memcpy(to, from, 16);
    if (length <= 16) return true;
    std::memcpy(to + 16, from + 16, 16);
    for (uint32_t i = 32; i < length; i += 16) std::memcpy(to + i, from + i, 16);
    return true;
  }
  // A short offset repeats the bytes it has just written.
  for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
  return true;
}

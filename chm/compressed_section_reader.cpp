/*
 * Serves reads at arbitrary offsets of a compressed section by decoding whole frames and keeping
 * recently used ones in a bounded set of slots. ReadLayout checks the control data and reset table
 * first, and the later arithmetic relies on what it has checked. ReadAsFarAsSound splits a range
 * at frame boundaries and asks Frame for each piece; Frame answers from the slots or has
 * DecodeFrames run the decoder forward, which stores its output through SlotFor. The decoder's
 * position, the slots and the record of damaged frames persist between reads, so a read changes
 * the reader's state.
 */
#include "chm/compressed_section_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "chm/frame_buffer_pool.h"
#include "chm/lzx_stream_records.h"
#include "little_endian.h"

namespace {

constexpr uint64_t kFrame = LzxDecoder::kFrameBytes;
static_assert(FrameBufferPool::kBufferSize == kFrame);
constexpr uint64_t kMaxCompressedFrame = kFrame + kCompressedFrameSlack;

}  // namespace

std::optional<CompressedSectionReader::Layout> CompressedSectionReader::ReadLayout(std::string_view controlData,
                                                                                   std::string_view resetTable,
                                                                                   uint64_t contentLength) {
  if (controlData.size() < kLzxControlDataMinSize || resetTable.size() < kResetTableHeaderSize) return std::nullopt;
  // The reset points are where chmlib puts them, from the same control data.
  const LzxControlData control = DecodeLzxControlData(controlData);
  // A reset interval of zero frames would make the modulo in DecodeFrames divide by zero.
  if (!control.accepted || !std::has_single_bit(control.windowSize) || control.ResetFrames() == 0) {
    return std::nullopt;
  }
  const int windowBits = control.WindowBits();
  if (windowBits < kSmallestLzxWindowBits || windowBits > kLargestLzxWindowBits) return std::nullopt;
  const ResetTableHeader header = DecodeResetTableHeader(resetTable);
  if (header.version != kResetTableVersion || header.entrySize != kResetTableEntrySize) return std::nullopt;
  const uint64_t frameCount = header.frameCount;
  const uint64_t tableOffset = header.tableOffset;
  Layout layout;
  layout.windowBits = windowBits;
  layout.framesPerReset = control.ResetFrames();
  layout.uncompressedLength = header.uncompressedLength;
  layout.compressedLength = header.compressedLength;
  if (header.frameSize != kFrame || frameCount == 0) return std::nullopt;
  // Dividing the room left by the entry size avoids a product that could overflow, and testing the
  // offset first keeps the subtraction from wrapping.
  if (tableOffset > resetTable.size() || frameCount > (resetTable.size() - tableOffset) / kResetTableEntrySize) {
    return std::nullopt;
  }
  if (layout.compressedLength > contentLength || layout.uncompressedLength > frameCount * kFrame) return std::nullopt;
  layout.frameStarts.resize(frameCount);
  uint64_t previous = 0;
  for (uint64_t i = 0; i < frameCount; ++i) {
    const uint64_t start = U64At(resetTable, tableOffset + i * kResetTableEntrySize);
    // Starts may repeat but never go back or pass the compressed length, so DecodeFrames can
    // subtract neighbouring starts without wrapping.
    if (start < previous || start > layout.compressedLength) return std::nullopt;
    layout.frameStarts[i] = previous = start;
  }
  return layout;
}

// At least one slot is kept, because SlotFor must always have one to hand out. The decoder is
// built from the member layout_, as the parameter has been moved from by then.
CompressedSectionReader::CompressedSectionReader(Layout layout, ContentReader content, size_t framesKept)
    : layout_(std::move(layout)),
      content_(std::move(content)),
      decoder_(std::make_unique<LzxDecoder>(layout_.windowBits)),
      framesKept_(std::clamp<size_t>(framesKept, 1, kFramesKept)) {
  // Slots are never moved: lastFound_ points into them.
  kept_.reserve(framesKept_);
}

CompressedSectionReader::~CompressedSectionReader() {
  FrameBufferPool& pool = FrameBufferPool::Shared();
  for (KeptFrame& kept : kept_) pool.Give(std::move(kept.bytes));
}

// A range is copied piece by piece: with full frames, start = kFrame + 100 and count = kFrame take
// kFrame - 100 bytes from frame 1, then 100 from frame 2. When a frame is refused, the bytes
// copied before it still count.
CompressedSectionReader::Reading CompressedSectionReader::ReadAsFarAsSound(uint64_t start, uint8_t* into,
                                                                            uint64_t count) {
  Reading reading;
  // Bytes an internal file claims beyond the end of the stream were never written.
  if (start >= layout_.uncompressedLength) {
    reading.refusal = count == 0 ? Refusal::kNone : Refusal::kDamaged;
    return reading;
  }
  const uint64_t inStream = std::min(count, layout_.uncompressedLength - start);
  while (reading.copied < inStream) {
    const uint64_t at = start + reading.copied;
    const KeptFrame* frame = Frame(at / kFrame, reading.refusal);
    const uint64_t within = at % kFrame;
    if (frame == nullptr) return reading;
    // A frame can come out of the decoder shorter than expected; without this test the subtraction
    // below would wrap.
    if (within >= frame->length) {
      reading.refusal = Refusal::kDamaged;
      return reading;
    }
    const uint64_t n = std::min<uint64_t>(inStream - reading.copied, frame->length - within);
    std::memcpy(into + reading.copied, frame->bytes.get() + within, n);
    reading.copied += n;
  }
  if (reading.copied < count) reading.refusal = Refusal::kDamaged;
  return reading;
}

const CompressedSectionReader::KeptFrame* CompressedSectionReader::Frame(uint64_t frame, Refusal& refusal) {
  // Small reads in a row mostly hit the same frame, so it is tried before the map. Its use stamp
  // is renewed here too, or a busy frame would look old to SlotFor.
  if (lastFound_ != nullptr && lastFound_->frame == frame) {
    lastFound_->lastUse = ++uses_;
    return lastFound_;
  }
  if (const auto found = slotOfFrame_.find(frame); found != slotOfFrame_.end()) {
    KeptFrame& kept = kept_[found->second];
    kept.lastUse = ++uses_;
    return lastFound_ = &kept;
  }
  // Set ahead of the early returns below; DecodeFrames replaces it with its own outcome.
  refusal = Refusal::kDamaged;
  if (frame >= layout_.frameStarts.size()) return nullptr;
  const uint64_t resetPoint = ResetPointOf(frame);
  // Damage spreads only up to the next reset point. With a reset every 4 frames and frame 6
  // damaged, 6 and 7 are refused at once, while 4 and 5 can still be decoded and 8 starts afresh.
  if (const auto damaged = damagedFrom_.find(resetPoint); damaged != damagedFrom_.end() && frame >= damaged->second) {
    return nullptr;
  }
  // Going on from the frame before is possible only when the decoder has just
  // decoded it and no reset point lies in between.
  const bool goesOn = decoderNext_ == frame && frame != resetPoint;
  // With a reset every 4 frames, a request for frame 6 decodes just that frame if 5 was the last
  // one decoded, and otherwise 4, 5 and 6.
  return lastFound_ = DecodeFrames(goesOn ? frame : resetPoint, frame, refusal);
}

CompressedSectionReader::KeptFrame* CompressedSectionReader::DecodeFrames(uint64_t first, uint64_t last,
                                                                          Refusal& refusal) {
  if (first % layout_.framesPerReset == 0) decoder_->Reset();
  // Cleared until a frame succeeds, so that after a failure no later call goes on from a
  // half-finished decoder state.
  decoderNext_.reset();
  const uint64_t frameCount = layout_.frameStarts.size();
  KeptFrame* decoded = nullptr;
  for (uint64_t frame = first; frame <= last; ++frame) {
    // A frame refused as damaged stays refused, and so do the frames that need it.
    const auto damaged = [&] {
      damagedFrom_.emplace(ResetPointOf(frame), frame);
      refusal = Refusal::kDamaged;
      return nullptr;
    };
    const uint64_t begin = layout_.frameStarts[frame];
    const uint64_t end = frame + 1 < frameCount ? layout_.frameStarts[frame + 1] : layout_.compressedLength;
    const uint32_t length = FrameLength(frame);
    // The size limit comes before the resize, so a bad table cannot demand a huge buffer. The
    // length is zero for a frame that starts at or past the section's end.
    if (end - begin > kMaxCompressedFrame || length == 0) return damaged();
    compressed_.resize(end - begin);
    if (content_(begin, compressed_.data(), compressed_.size()) != compressed_.size()) return damaged();
    // The reset table may end with an entry for the end of the stream: the last
    // frame is the one holding the section's last byte.
    const bool lastFrame = (frame + 1) * kFrame >= layout_.uncompressedLength;
    const auto result = decoder_->DecodeFrame(compressed_, length, lastFrame);
    // Not recorded as damage: the caller can tell this refusal apart and read the bytes another
    // way.
    if (result == LzxDecoder::FrameResult::kUnsupported) {
      refusal = Refusal::kUnsupported;
      return nullptr;
    }
    if (result != LzxDecoder::FrameResult::kDecoded) return damaged();
    // Frames decoded on the way to the wanted one are kept as well. With a single slot each
    // overwrites the one before, and the last remains for the caller.
    decoded = &SlotFor(frame);
    const std::span<const uint8_t> bytes = decoder_->Frame();
    std::memcpy(decoded->bytes.get(), bytes.data(), bytes.size());
    decoded->length = static_cast<uint32_t>(bytes.size());
    decoderNext_ = frame + 1;
  }
  refusal = Refusal::kNone;
  return decoded;
}

// A frame may already have a slot when decoding restarts at a reset point and passes over kept
// frames; reusing it keeps one slot per frame. Once all slots are taken, the least recently used
// one is given up.
CompressedSectionReader::KeptFrame& CompressedSectionReader::SlotFor(uint64_t frame) {
  size_t slot;
  if (const auto found = slotOfFrame_.find(frame); found != slotOfFrame_.end()) {
    slot = found->second;
  } else if (kept_.size() < framesKept_) {
    slot = kept_.size();
    kept_.push_back(KeptFrame{frame, 0, FrameBufferPool::Shared().Take(), 0});
    slotOfFrame_.emplace(frame, slot);
  } else {
    slot = static_cast<size_t>(std::min_element(kept_.begin(), kept_.end(),
                                                [](const KeptFrame& a, const KeptFrame& b) {
                                                  return a.lastUse < b.lastUse;
                                                }) -
                               kept_.begin());
    // The slot is about to hold another frame, so the shortcut and the map entry for the old one
    // must go.
    if (lastFound_ == &kept_[slot]) lastFound_ = nullptr;
    slotOfFrame_.erase(kept_[slot].frame);
    kept_[slot].frame = frame;
    slotOfFrame_.emplace(frame, slot);
  }
  kept_[slot].lastUse = ++uses_;
  return kept_[slot];
}

// For an uncompressed length of 2 * kFrame + 10, frames 0 and 1 give kFrame, frame 2 gives 10 and
// frame 3 gives 0.
uint32_t CompressedSectionReader::FrameLength(uint64_t frame) const {
  const uint64_t start = frame * kFrame;
  if (start >= layout_.uncompressedLength) return 0;
  return static_cast<uint32_t>(std::min(kFrame, layout_.uncompressedLength - start));
}

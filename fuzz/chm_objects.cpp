// Fuzz target: every internal file of a whole CHM file, read through CHMFile.
//
// The input is written as a help file in a scratch folder and opened with CHMFile,
// which refuses what its container check finds unsafe for chmlib. chmlib lists the
// internal files on a handle of its own; each is read whole (up to a bound) through
// RetrieveBytes, then in a few pieces through RetrieveObject and RetrieveBytes, the
// pieces last to first so that the compressed section's reader goes back to
// earlier reset points, and once across and once at the end of the file.
//
// Checked, besides that nothing crashes, hangs or allocates without bound:
// - no read gives more than asked, or anything past the end of the internal file;
// - outside the compressed section every read gives what the same read on the
//   other chmlib handle gives;
// - in the compressed section, when the stream is one our reader takes (its layout
//   passes and no reset point starts with a frame the decoder leaves to chmlib),
//   every byte a read gives is the byte a straight decoding of its frame from the
//   frame's reset point gives, none comes from a frame that decoding refuses, and a
//   read whose frames all decode gives every byte asked; when every frame of the
//   stream decodes, chmlib's bytes agree with ours as far as both give any.
#include <chm_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chm/chm_compression_check.h"
#include "chm/compressed_section_reader.h"
#include "lzx/lzx_decoder.h"
#include "chm/lzx_stream_records.h"
#include "chmfile.h"
#include "fuzz/input_parts.h"
#include "fuzz/scratch_file.h"
#include "platform/wide_string.h"

namespace {

// Real help files of interest are up to a few megabytes.
constexpr size_t kMaxInputBytes = 4 * 1024 * 1024;
constexpr size_t kMaxObjects = 4096;
// The most of one internal file read whole, and the bytes asked of all reads of one
// input together: an internal file may claim far more than the file holds, and a
// small stream may decode to thousands of times its size.
constexpr uint64_t kMaxObjectRead = uint64_t{4} << 20;
constexpr uint64_t kReadBudget = uint64_t{24} << 20;
// The longest compressed section decoded straight to check the reads against.
constexpr uint64_t kMaxCheckedSection = uint64_t{8} << 20;
constexpr uint64_t kFrame = LzxDecoder::kFrameBytes;
// The section reader refuses a frame whose compressed bytes are longer than this.
constexpr uint64_t kMaxCompressedFrame = kFrame + kCompressedFrameSlack;
constexpr uint64_t kResetTableEntryBytes = 8;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct ChmlibClose {
  void operator()(chmFile* handle) const { chm_close(handle); }
};
using ChmlibHandle = std::unique_ptr<chmFile, ChmlibClose>;

int CollectUnit(chmFile*, chmUnitInfo* unit, void* context) {
  auto& units = *static_cast<std::vector<chmUnitInfo>*>(context);
  units.push_back(*unit);
  return units.size() < kMaxObjects ? CHM_ENUMERATOR_CONTINUE : CHM_ENUMERATOR_SUCCESS;
}

// The compressed section as a straight decoding of its frames gives it: each frame
// decoded in order from its reset point, the way the section reader must take it,
// or refused, with every frame after it up to the next reset point.
class StraightSection {
 public:
  // Nothing when the stream is not one our reader takes or is too long to check.
  static std::optional<StraightSection> Decode(const CHMFile& file, uint64_t fileBytes);

  // Whether a read through CHMFile may be handed to chmlib: a reset point starts
  // with a frame of a kind our decoder leaves to it.
  bool LeftToChmlib() const { return leftToChmlib_; }
  // Whether every frame of the stream decodes.
  bool Sound() const { return sound_; }
  // The decoded bytes of `frame`, or null when it is refused.
  const std::vector<uint8_t>* Frame(uint64_t frame) const {
    return frame < frames_.size() && frames_[frame] ? &*frames_[frame] : nullptr;
  }
  uint64_t Length() const { return length_; }

 private:
  std::vector<std::optional<std::vector<uint8_t>>> frames_;
  uint64_t length_ = 0;
  bool leftToChmlib_ = false;
  bool sound_ = false;
};

std::optional<StraightSection> StraightSection::Decode(const CHMFile& file, uint64_t fileBytes) {
  // The records and the content file as CHMFile sets its reader up from them.
  chmUnitInfo control{}, resetTable{}, content{};
  if (!file.ResolveObject(std::string(kControlDataName), control) ||
      !file.ResolveObject(std::string(kResetTableName), resetTable) ||
      !file.ResolveObject(std::string(kContentName), content)) {
    return std::nullopt;
  }
  for (const chmUnitInfo* unit : {&control, &resetTable, &content}) {
    if (unit->space != CHM_UNCOMPRESSED) return std::nullopt;
  }
  const std::string controlBytes = file.RetrieveBytes(control, 0, kLzxControlDataMinSize);
  std::string tableBytes = file.RetrieveBytes(resetTable, 0, kResetTableHeaderSize);
  if (controlBytes.size() != kLzxControlDataMinSize || tableBytes.size() != kResetTableHeaderSize) {
    return std::nullopt;
  }
  // Entries past the end of the file cannot be there: the layout is then refused.
  const ResetTableHeader header = DecodeResetTableHeader(tableBytes);
  const uint64_t entriesEnd = uint64_t{header.tableOffset} + uint64_t{header.frameCount} * kResetTableEntryBytes;
  if (entriesEnd > kResetTableHeaderSize) {
    tableBytes += file.RetrieveBytes(resetTable, kResetTableHeaderSize,
                                     std::min(entriesEnd, fileBytes + 1) - kResetTableHeaderSize);
  }
  const auto layout = CompressedSectionReader::ReadLayout(controlBytes, tableBytes, content.length);
  if (!layout || layout->uncompressedLength > kMaxCheckedSection) return std::nullopt;

  StraightSection section;
  section.length_ = layout->uncompressedLength;
  const uint64_t frameCount = layout->frameStarts.size();
  const uint64_t needed = (layout->uncompressedLength + kFrame - 1) / kFrame;
  section.frames_.resize(std::min(frameCount, needed));
  LzxDecoder decoder(layout->windowBits);
  std::vector<uint8_t> compressed;
  bool refusedSinceReset = false;
  for (uint64_t frame = 0; frame < section.frames_.size(); ++frame) {
    if (frame % layout->framesPerReset == 0) {
      decoder.Reset();
      refusedSinceReset = false;
    }
    if (refusedSinceReset) continue;
    const uint64_t begin = layout->frameStarts[frame];
    const uint64_t end = frame + 1 < frameCount ? layout->frameStarts[frame + 1] : layout->compressedLength;
    const uint64_t start = frame * kFrame;
    const auto length = static_cast<uint32_t>(std::min(kFrame, layout->uncompressedLength - start));
    refusedSinceReset = true;
    if (end - begin > kMaxCompressedFrame) continue;
    compressed.resize(end - begin);
    if (file.RetrieveObject(content, compressed.data(), begin, compressed.size()) != compressed.size()) continue;
    const auto result = decoder.DecodeFrame(compressed, length, start + kFrame >= layout->uncompressedLength);
    if (result == LzxDecoder::FrameResult::kUnsupported) section.leftToChmlib_ = true;
    if (result != LzxDecoder::FrameResult::kDecoded) continue;
    const std::span<const uint8_t> bytes = decoder.Frame();
    Check(bytes.size() == length);
    section.frames_[frame].emplace(bytes.begin(), bytes.end());
    refusedSinceReset = false;
  }
  section.sound_ = frameCount >= needed && std::all_of(section.frames_.begin(), section.frames_.end(),
                                                       [](const auto& frame) { return frame.has_value(); });
  return section;
}

using fuzzing::Plan;

class ObjectReader {
 public:
  ObjectReader(const CHMFile& file, chmFile* chmlib, const std::optional<StraightSection>& section)
      : file_(file), chmlib_(chmlib), section_(section) {}

  bool WithinBudget(uint64_t count) {
    if (count > kReadBudget - asked_) return false;
    asked_ += count;
    return true;
  }

  // Checks what a read of `count` bytes at `start` of `unit` gave.
  void CheckRead(const chmUnitInfo& unit, uint64_t start, uint64_t count, const uint8_t* got, uint64_t n) const {
    Check(n <= count);
    if (start >= unit.length) {
      Check(n == 0);
      return;
    }
    Check(n <= unit.length - start);
    if (unit.space != CHM_COMPRESSED) {
      // The same read on the other handle: chmlib reads such a file straight from
      // the file.
      std::vector<uint8_t> theirs(static_cast<size_t>(count));
      chmUnitInfo copy = unit;
      const LONGINT64 read = chm_retrieve_object(chmlib_, &copy, theirs.data(), start,
                                                 static_cast<LONGINT64>(std::min<uint64_t>(count, unit.length - start)));
      const uint64_t expected = read > 0 ? static_cast<uint64_t>(read) : 0;
      Check(n == expected && (n == 0 || std::memcmp(theirs.data(), got, n) == 0));
    }
  }

  // What a read of the compressed section at `start` must give, for a stream whose
  // straight decoding is known: checks `got` against it.
  void CheckCompressed(const chmUnitInfo& unit, uint64_t start, uint64_t count, const uint8_t* got,
                       uint64_t n) const {
    if (unit.space != CHM_COMPRESSED || !section_ || section_->LeftToChmlib() || count == 0 ||
        start >= unit.length) {
      return;
    }
    uint64_t wanted = std::min<uint64_t>(count, unit.length - start);
    const uint64_t from = unit.start + start;
    const uint64_t readable = file_.GetContainerFacts().readableCompressedBytes;
    if (from < unit.start || from >= readable) {
      Check(n == 0);
      return;
    }
    wanted = std::min(wanted, readable - from);
    // The bytes the frames that decode give from `from` on, up to `wanted`.
    uint64_t sound = 0;
    while (sound < wanted) {
      const uint64_t at = from + sound;
      const std::vector<uint8_t>* frame = at < section_->Length() ? section_->Frame(at / kFrame) : nullptr;
      if (frame == nullptr) break;
      const uint64_t within = at % kFrame;
      const uint64_t take = std::min<uint64_t>(wanted - sound, frame->size() - within);
      if (sound < n) {
        const uint64_t compared = std::min(take, n - sound);
        Check(std::memcmp(got + sound, frame->data() + within, compared) == 0);
      }
      sound += take;
    }
    Check(n <= sound);
    if (sound == wanted) Check(n == wanted);
  }

  // The read through RetrieveObject, checked.
  uint64_t ReadPiece(const chmUnitInfo& unit, uint64_t start, uint64_t count) {
    if (count == 0 || !WithinBudget(count)) return 0;
    std::vector<uint8_t> into(static_cast<size_t>(count));
    const uint64_t n = file_.RetrieveObject(unit, into.data(), start, count);
    CheckRead(unit, start, count, into.data(), n);
    CheckCompressed(unit, start, count, into.data(), n);
    return n;
  }

  // The read through RetrieveBytes, checked.
  std::string ReadBytes(const chmUnitInfo& unit, uint64_t start, uint64_t count) {
    if (count == 0 || !WithinBudget(count)) return {};
    const std::string bytes = file_.RetrieveBytes(unit, start, count);
    const auto* got = reinterpret_cast<const uint8_t*>(bytes.data());
    CheckRead(unit, start, count, got, bytes.size());
    CheckCompressed(unit, start, count, got, bytes.size());
    return bytes;
  }

  // chmlib's bytes of a stream every frame of which decodes agree with ours.
  void CompareWithChmlib(const chmUnitInfo& unit, const std::string& ours) {
    if (unit.space != CHM_COMPRESSED || !section_ || !section_->Sound() || section_->LeftToChmlib() ||
        ours.empty() || !WithinBudget(ours.size())) {
      return;
    }
    std::string theirs(ours.size(), '\0');
    chmUnitInfo copy = unit;
    const LONGINT64 read = chm_retrieve_object(chmlib_, &copy, reinterpret_cast<unsigned char*>(theirs.data()), 0,
                                               static_cast<LONGINT64>(theirs.size()));
    if (read <= 0) return;
    const auto n = std::min<size_t>(static_cast<size_t>(read), ours.size());
    Check(std::memcmp(theirs.data(), ours.data(), n) == 0);
  }

 private:
  const CHMFile& file_;
  chmFile* chmlib_;
  const std::optional<StraightSection>& section_;
  uint64_t asked_ = 0;
};

void ReadInPieces(ObjectReader& reader, const chmUnitInfo& unit, Plan& plan) {
  const uint64_t extent = std::min<uint64_t>(unit.length, kMaxObjectRead);
  // Nothing at or past the end.
  Check(reader.ReadPiece(unit, unit.length, 1) == 0);
  if (extent == 0) return;
  uint64_t cuts[] = {plan.Below(extent), plan.Below(extent)};
  std::sort(std::begin(cuts), std::end(cuts));
  reader.ReadPiece(unit, cuts[1], extent - cuts[1]);
  reader.ReadBytes(unit, cuts[0], cuts[1] - cuts[0]);
  reader.ReadPiece(unit, 0, cuts[0]);
  // Across the end: clamped to it.
  const uint64_t tail = std::min<uint64_t>(unit.length, 1 + plan.Below(100));
  reader.ReadPiece(unit, unit.length - tail, 2 * tail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const auto path = fuzzing::WriteScratchFile("objects.chm", std::string_view(reinterpret_cast<const char*>(data), size));
  CHMFile file;
  if (!file.Open(platform::Utf8ToUtf16(path.string()))) return 0;
  // The file passed the container check: chmlib may open it too.
  const ChmlibHandle chmlib(chm_open(path.c_str()));
  if (!chmlib) return 0;
  std::vector<chmUnitInfo> units;
  chm_enumerate(chmlib.get(), CHM_ENUMERATE_ALL, CollectUnit, &units);

  const std::optional<StraightSection> section = StraightSection::Decode(file, size);
  ObjectReader reader(file, chmlib.get(), section);
  for (const chmUnitInfo& unit : units) {
    chmUnitInfo resolved{};
    file.ResolveObject(std::string(unit.path), resolved);
    const std::string whole = reader.ReadBytes(unit, 0, std::min<uint64_t>(unit.length, kMaxObjectRead));
    reader.CompareWithChmlib(unit, whole);
  }
  Plan plan(size ^ (size > 0 ? data[size - 1] : 0));
  for (auto unit = units.rbegin(); unit != units.rend(); ++unit) ReadInPieces(reader, *unit, plan);
  return 0;
}

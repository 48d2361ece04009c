#include "chmfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <utility>

#include "chm/checked_containers.h"
#include "chm/chm_container_check.h"
#include "chm/chm_compression_check.h"
#include "chm/compressed_section_reader.h"
#include "chm/lzx_stream_records.h"
#include "platform/code_page.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/unique_fd.h"
#include "platform/wide_string.h"

namespace {

// Index lookups and topic pages make many small reads of a few compressed tables;
// with chmlib's default cache of a few decompressed blocks those reads keep evicting
// each other, and each miss decompresses again from the last reset point. This many
// blocks (32 KiB each in the usual layout, about 4 MiB) hold the tables of a large
// help file.
constexpr int kDecompressedBlocksCached = 128;

constexpr uint64_t kFirstPieceBytes = 1u << 20;

}  // namespace

static_assert(CHMFile::kDefaultFramesKept == CompressedSectionReader::kFramesKept);

CHMFile::CHMFile() = default;
CHMFile::~CHMFile() { Close(); }

// The file is opened once, and both the container check and chmlib read that open
// file: chmlib takes a path, so it is handed one that names the open file itself.
// Checking one file and then letting chmlib open whatever the name leads to by then
// would let a rename or a link swapped in between put unchecked bytes under it.
bool CHMFile::Open(const std::u16string& path, CheckedContainers* checked) {
  Close();
  assert(_chmFile == nullptr);
  framesKept = kDefaultFramesKept;
  const std::string native = platform::PathToNative(path);
  if (native.empty()) return false;
  // Non-blocking, so that a FIFO at the path cannot hang the open; it is then
  // refused as not being a regular file.
  platform::UniqueFd fd(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!fd.IsValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const platform::FileIdentity identity = platform::IdentityOf(status);
  // chmlib trusts the container's own numbers; some make it crash or hang.
  ChmContainerFacts facts;
  if (checked == nullptr || !checked->Contains(identity, facts)) {
    if (FindOpenChmContainerDamage(fd.get(), &facts)) return false;
    if (checked != nullptr) checked->Add(identity, facts);
  }
  return Adopt(std::move(fd), identity, facts, path);
}

bool CHMFile::OpenSameFile(const CHMFile& other, size_t framesKeptHere) {
  Close();
  framesKept = framesKeptHere;
  if (!other.IsOpen()) return false;
  const std::string reopenable = platform::ReopenablePath(other.GetDescriptor());
  if (reopenable.empty()) return false;
  platform::UniqueFd fd(::open(reopenable.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // Only the version `other` checked may skip the check.
  if (!fd.IsValid() || !platform::DescriptorIsVersion(fd.get(), other.checkedIdentity)) return false;
  return Adopt(std::move(fd), other.checkedIdentity, other.containerFacts, other.chmPath);
}

bool CHMFile::Adopt(platform::UniqueFd fd, const platform::FileIdentity& identity, const ChmContainerFacts& facts,
                    const std::u16string& path) {
  // Without /proc no path is known to lead to this open file: better no file than
  // one that was never checked.
  const std::string reopenable = platform::ReopenablePath(fd.get());
  if (reopenable.empty()) return false;
  _chmFile = chm_open(reopenable.c_str());
  if (_chmFile == nullptr) return false;
  // Bytes rewritten in place between the check and chm_open change the file's
  // status-change time; such a file is not trusted either.
  if (!platform::DescriptorIsVersion(fd.get(), identity)) {
    Close();
    return false;
  }
  chm_set_param(_chmFile, CHM_PARAM_MAX_BLOCKS_CACHED, kDecompressedBlocksCached);
  descriptor = std::move(fd);
  checkedIdentity = identity;
  containerFacts = facts;
  chmPath = path;
  ReadMetadata();
  return true;
}

void CHMFile::Close() {
  if (_chmFile == nullptr) return;
  chm_close(_chmFile);
  _chmFile = nullptr;
  sectionReader.reset();
  sectionReaderTried = false;
  descriptor.Reset();
  checkedIdentity = platform::FileIdentity();
  containerFacts = ChmContainerFacts();
  chmPath.clear();
  defaultTopic.clear();
  contentsFile.clear();
  indexFile.clear();
  title.clear();
  stringEncoding.reset();
}

void CHMFile::EnumerateObjects(CHM_ENUMERATOR callback, void* context) const {
  if (_chmFile != nullptr) chm_enumerate(_chmFile, CHM_ENUMERATE_ALL, callback, context);
}

bool CHMFile::ResolveObject(const std::string& path, chmUnitInfo& unit) const {
  if (_chmFile == nullptr || path.empty() || path.size() > CHM_MAX_PATHLEN) return false;
  if (path.find('\0') != std::string::npos) return false;
  return chm_resolve_object(_chmFile, path.c_str(), &unit) == CHM_RESOLVE_SUCCESS;
}

bool CHMFile::ResolveObject(const std::u16string& path, chmUnitInfo& unit) const {
  if (_chmFile == nullptr) return false;
  const std::string inCodePage = platform::EncodeCodePage(path, platform::CodePageForLcid(lcid));
  if (ResolveObject(inCodePage, unit)) return true;
  const std::string utf8 = platform::Utf16ToUtf8(path);
  return utf8 != inCodePage && ResolveObject(utf8, unit);
}

uint64_t CHMFile::RetrieveObject(const chmUnitInfo& unit, void* buffer, uint64_t start,
                                 uint64_t count) const {
  if (_chmFile == nullptr || buffer == nullptr || count == 0) return 0;
  if (start >= unit.length) return 0;
  // chmlib clamps to the end of the internal file too; clamping here keeps the
  // signed length it takes in range.
  uint64_t wanted = std::min<uint64_t>(count, unit.length - start);
  if (unit.space == CHM_COMPRESSED) {
    // Bytes whose compressed frames the file has lost would come back as whatever
    // chmlib's buffer held: a file cut short reads as far as it is whole.
    const uint64_t from = unit.start + start;
    const uint64_t readable = containerFacts.readableCompressedBytes;
    if (from < unit.start || from >= readable) return 0;
    wanted = std::min(wanted, readable - from);
  }
  if (unit.space == CHM_COMPRESSED) {
    if (CompressedSectionReader* reader = SectionReader()) {
      const CompressedSectionReader::Reading reading =
          reader->ReadAsFarAsSound(unit.start + start, static_cast<uint8_t*>(buffer), wanted);
      // A damaged stream is read as far as it is sound: chmlib would decode the
      // damaged frames into whatever its buffers held. Only what our decoder does
      // not take is left to chmlib, as is the rest of the file then.
      if (reading.refusal != CompressedSectionReader::Refusal::kUnsupported) return reading.copied;
      sectionReader.reset();
    }
  }
  chmUnitInfo copy = unit;
  const LONGINT64 got = chm_retrieve_object(_chmFile, &copy, static_cast<unsigned char*>(buffer),
                                            start, static_cast<LONGINT64>(wanted));
  if (got <= 0) return 0;
  return std::min<uint64_t>(static_cast<uint64_t>(got), wanted);
}

// chmlib's own decompression is the slower by half; it stays for the streams our
// reader does not take.
CompressedSectionReader* CHMFile::SectionReader() const {
  if (sectionReaderTried) return sectionReader.get();
  sectionReaderTried = true;
  chmUnitInfo control{}, resetTable{}, content{};
  if (!ResolveObject(std::string(kControlDataName), control) || !ResolveObject(std::string(kResetTableName), resetTable) ||
      !ResolveObject(std::string(kContentName), content)) {
    return nullptr;
  }
  for (const chmUnitInfo* unit : {&control, &resetTable, &content}) {
    if (unit->space != CHM_UNCOMPRESSED) return nullptr;
  }
  const std::string controlBytes = RetrieveBytes(control, 0, kLzxControlDataMinSize);
  const std::string resetTableBytes = ResetTableBytes(resetTable);
  if (controlBytes.size() != kLzxControlDataMinSize || resetTableBytes.empty()) return nullptr;
  auto layout = CompressedSectionReader::ReadLayout(controlBytes, resetTableBytes, content.length);
  if (!layout) return nullptr;
  auto readContent = [this, content](uint64_t offset, uint8_t* into, uint64_t count) {
    return RetrieveObject(content, into, offset, count);
  };
  sectionReader = std::make_unique<CompressedSectionReader>(std::move(*layout), readContent, framesKept);
  return sectionReader.get();
}

// Only the header and the frame entries it announces are read: the reset table's
// directory length is a claim of the file, and a file may claim far more than it
// holds. Empty when the header cannot be read.
std::string CHMFile::ResetTableBytes(const chmUnitInfo& resetTable) const {
  std::string bytes = RetrieveBytes(resetTable, 0, kResetTableHeaderSize);
  if (bytes.size() != kResetTableHeaderSize) return {};
  const ResetTableHeader header = DecodeResetTableHeader(bytes);
  const uint64_t entriesEnd = uint64_t{header.tableOffset} + uint64_t{header.frameCount} * kResetTableEntrySize;
  if (entriesEnd <= kResetTableHeaderSize) return bytes;
  // Grows only as the entries arrive: a count the file cannot back costs no more
  // memory than the bytes it holds.
  bytes += RetrieveBytes(resetTable, kResetTableHeaderSize, entriesEnd - kResetTableHeaderSize);
  return bytes;
}

std::string CHMFile::RetrieveBytes(const chmUnitInfo& unit, uint64_t start, uint64_t count) const {
  if (start >= unit.length) return {};
  const uint64_t wanted = std::min<uint64_t>({count, unit.length - start, kMaxBytesReadAtOnce});
  std::string bytes;
  uint64_t filled = 0;
  // The buffer grows as bytes arrive, in pieces that double: an internal file
  // claiming far more than the file holds costs the bytes really read, or the first
  // piece.
  while (filled < wanted) {
    const uint64_t target = std::min(wanted, std::max(kFirstPieceBytes, 2 * filled));
    bytes.resize(static_cast<size_t>(target));
    filled += RetrieveObject(unit, bytes.data() + filled, start + filled, target - filled);
    if (filled < target) break;
  }
  bytes.resize(static_cast<size_t>(filled));
  return bytes;
}

std::u16string CHMFile::DecodeText(std::string_view bytes) const { return platform::DecodeChmText(bytes, lcid); }

std::u16string CHMFile::DecodeTableText(std::string_view bytes) const {
  if (!platform::HasNonAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  // In a table mostly in the code page, a string that is well-formed UTF-8 is so by
  // chance. Where most are UTF-8, the few that are not are the compiler's own, in
  // the code page (some compilers write the file's title so beside page titles
  // taken from UTF-8 pages): each string tells by itself.
  if (StringsEncoding() == StringEncoding::kCodePage) {
    return platform::DecodeCodePage(bytes, platform::CodePageForLcid(lcid));
  }
  return platform::DecodeChmText(bytes, lcid);
}

// Title, default topic, contents file and language of a CHM file, from its window
// definitions ("/#WINDOWS" with strings in "/#STRINGS") and its system records
// ("/#SYSTEM").
#include <algorithm>

#include "byte_reader.h"
#include "little_endian.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "strings_table.h"

namespace {

// The string table's first strings say how the file's strings are encoded; a large
// table need not be read whole for that.
constexpr uint64_t kStringEncodingSampleBytes = 16 * 1024;

constexpr uint32_t kWindowTitleOffset = 0x14;
constexpr uint32_t kWindowContentsOffset = 0x60;
constexpr uint32_t kWindowIndexOffset = 0x64;
constexpr uint32_t kWindowDefaultTopicOffset = 0x68;
constexpr uint64_t kSystemBytesRead = 4096;

enum SystemRecordCode : uint16_t {
  kContentsFileRecord = 0,
  kIndexFileRecord = 1,
  kDefaultTopicRecord = 2,
  kTitleRecord = 3,
  kLcidRecord = 4,
  kCompiledFileRecord = 6,
};

}  // namespace

bool CHMFile::ReadMetadata() {
  RawMetadata raw;
  const bool windows = ReadWindowsInfo(raw);
  const bool system = ReadSystemInfo(raw);
  // Strings are decoded only now: the language that picks their code page comes
  // from the system records, read last.
  title = DecodeText(raw.title);
  defaultTopic = DecodeText(raw.defaultTopic);
  contentsFile = DecodeText(raw.contentsFile);
  indexFile = DecodeText(raw.indexFile);
  return windows || system;
}

CHMFile::StringEncoding CHMFile::StringsEncoding() const {
  if (stringEncoding) return *stringEncoding;
  stringEncoding = StringEncoding::kUnknown;
  chmUnitInfo strings{};
  if (!ResolveObject(std::string("/#STRINGS"), strings)) return *stringEncoding;
  std::string sample = RetrieveBytes(strings, 0, kStringEncodingSampleBytes);
  // Whole strings only: a character cut at the sample's end is no sign of a code page.
  if (sample.size() == kStringEncodingSampleBytes) {
    const size_t lastEnd = sample.rfind('\0');
    sample.resize(lastEnd == std::string::npos ? 0 : lastEnd);
  }
  // Strings beyond ASCII that are well-formed UTF-8, and those that are not.
  size_t utf8 = 0;
  size_t other = 0;
  for (size_t start = 0; start < sample.size();) {
    const size_t end = std::min(sample.find('\0', start), sample.size());
    const std::string_view text(sample.data() + start, end - start);
    if (platform::HasNonAscii(text)) ++(platform::IsValidUtf8(text) ? utf8 : other);
    start = end + 1;
  }
  if (utf8 != 0 || other != 0) stringEncoding = other > utf8 ? StringEncoding::kCodePage : StringEncoding::kUtf8;
  return *stringEncoding;
}

bool CHMFile::ReadWindowsInfo(RawMetadata& raw) const {
  chmUnitInfo windowsUnit{};
  if (!ResolveObject(std::string("/#WINDOWS"), windowsUnit)) return true;

  const std::string header = RetrieveBytes(windowsUnit, 0, 8);
  if (header.empty()) return false;
  ByteReader headerReader(header);
  uint32_t count = 0;
  uint32_t entrySize = 0;
  if (!headerReader.ReadU32(count) || !headerReader.ReadU32(entrySize)) return false;

  // The entries read are those that the file really holds: a count or size that
  // claims more than the file is cut to the whole entries present.
  const uint64_t available = windowsUnit.length > 8 ? windowsUnit.length - 8 : 0;
  const uint64_t claimed = static_cast<uint64_t>(count) * entrySize;
  const std::string entries = RetrieveBytes(windowsUnit, 8, std::min(claimed, available));
  if (entries.empty()) return false;

  chmUnitInfo stringsUnit{};
  if (!ResolveObject(std::string("/#STRINGS"), stringsUnit)) return false;
  StringsBlockReader strings(*this, stringsUnit);

  const ByteReader reader(entries);
  const size_t whole = entrySize == 0 ? 0 : entries.size() / entrySize;
  for (size_t i = 0; i < whole; ++i) {
    const size_t base = i * entrySize;
    // A field lies outside an entry declared smaller than 0x6C bytes: it is not read.
    const auto field = [&](uint32_t offset, uint32_t& value) {
      return offset + 4 <= entrySize && reader.U32At(base + offset, value) && value != 0;
    };
    uint32_t at = 0;
    if (field(kWindowTitleOffset, at)) {
      if (auto text = strings.StringAt(at)) raw.title = *text;
    }
    if (field(kWindowDefaultTopicOffset, at)) {
      if (auto text = strings.StringAt(at)) raw.defaultTopic = "/" + *text;
    }
    if (field(kWindowContentsOffset, at)) {
      if (auto text = strings.StringAt(at)) raw.contentsFile = "/" + *text;
    }
    if (field(kWindowIndexOffset, at)) {
      if (auto text = strings.StringAt(at)) raw.indexFile = "/" + *text;
    }
  }
  return true;
}

bool CHMFile::ReadSystemInfo(RawMetadata& raw) {
  chmUnitInfo systemUnit{};
  if (!ResolveObject(std::string("/#SYSTEM"), systemUnit)) return false;
  std::string records = RetrieveBytes(systemUnit, 4, kSystemBytesRead);
  if (records.empty()) return false;
  // Every string in the buffer ends inside it.
  records.back() = '\0';

  const ByteReader reader(records);
  const size_t n = records.size();
  size_t pos = 0;
  while (n >= 3 && pos <= n - 3) {
    const uint16_t code = U16At(records, pos);
    // The loop may start a record whose length's high byte lies past the bytes read.
    const uint16_t length =
        pos + 3 < n ? U16At(records, pos + 2) : static_cast<uint8_t>(records[pos + 2]);
    const size_t data = pos + 4;
    const std::string text(reader.CStringAt(data));
    switch (code) {
      case kContentsFileRecord:
        if (raw.contentsFile.empty()) raw.contentsFile = "/" + text;
        break;
      case kIndexFileRecord:
        if (raw.indexFile.empty() && !text.empty()) raw.indexFile = "/" + text;
        break;
      case kDefaultTopicRecord:
        if (raw.defaultTopic.empty() || raw.defaultTopic == "/") raw.defaultTopic = "/" + text;
        break;
      case kTitleRecord:
        if (raw.title.empty()) raw.title = text;
        break;
      case kLcidRecord: {
        uint32_t value = 0;
        if (reader.U32At(data, value)) lcid = value;
        break;
      }
      case kCompiledFileRecord: {
        chmUnitInfo probe{};
        const std::string candidate = "/" + text + ".hhc";
        if (raw.contentsFile.empty() && ResolveObject(candidate, probe)) raw.contentsFile = candidate;
        break;
      }
      default:
        break;
    }
    pos = data + length;
  }
  return true;
}

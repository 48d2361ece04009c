#include "chm/topic_tables.h"

#include <string_view>

#include "byte_reader.h"

namespace {

constexpr uint64_t kTopicEntrySize = 16;
constexpr uint64_t kUrlTableEntrySize = 12;
constexpr uint64_t kUrlStringPathAt = 8;
constexpr uint64_t kMaxStringBytes = 1024;
constexpr char16_t kUntitled[] = u"Untitled in index";

// The string the bytes start with: up to the first NUL or the end of the bytes.
std::string_view LeadingString(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace

bool ResolveTopicTables(const CHMFile& file, TopicTableUnits& units) {
  return file.ResolveObject(std::string("/#TOPICS"), units.topics) &&
         file.ResolveObject(std::string("/#STRINGS"), units.strings) &&
         file.ResolveObject(std::string("/#URLTBL"), units.urlTable) &&
         file.ResolveObject(std::string("/#URLSTR"), units.urlStrings);
}

bool ResolveTopic(const CHMFile& file, const TopicTableUnits& units, uint64_t topic,
                  std::u16string& title, std::u16string& path) {
  // Checked before multiplying, so a huge topic number cannot wrap onto a real entry.
  if (topic >= units.topics.length / kTopicEntrySize) return false;
  const std::string entryBytes = file.RetrieveBytes(units.topics, topic * kTopicEntrySize, kTopicEntrySize);
  ByteReader entry(entryBytes);
  uint32_t titleOffset = 0;
  uint32_t urlTableOffset = 0;
  if (!entry.U32At(4, titleOffset) || !entry.U32At(8, urlTableOffset)) return false;

  const std::string urlEntryBytes = file.RetrieveBytes(units.urlTable, urlTableOffset, kUrlTableEntrySize);
  uint32_t urlStringOffset = 0;
  if (!ByteReader(urlEntryBytes).U32At(8, urlStringOffset)) return false;

  const std::string pathBytes =
      file.RetrieveBytes(units.urlStrings, uint64_t{urlStringOffset} + kUrlStringPathAt, kMaxStringBytes);
  if (pathBytes.empty()) return false;

  const std::string titleBytes = file.RetrieveBytes(units.strings, titleOffset, kMaxStringBytes);
  title = titleBytes.empty() ? std::u16string(kUntitled) : file.DecodeText(LeadingString(titleBytes));
  path = file.DecodeText(LeadingString(pathBytes));
  return true;
}

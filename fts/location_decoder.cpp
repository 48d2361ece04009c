#include "fts/location_decoder.h"

#include <string>
#include <vector>

#include "chmfile.h"
#include "fts/location_list.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr uint64_t kMaxListSize = uint64_t{1} << 32;

}  // namespace

bool DecodeLocations(const CHMFile& file, const FtsUnits& units, const LocationCodes& codes,
                     const LocationListRef& list, CSRTopicInfoArr& topicSet, KeywordSlot slot) {
  if (list.listSize >= kMaxListSize) return false;
  const std::string bytes = file.RetrieveBytes(units.index, list.listOffset, list.listSize);
  if (bytes.empty()) return false;
  LocationListReader reader(bytes, codes);
  std::vector<uint16_t> deltas;
  std::u16string title;
  std::u16string path;
  for (uint64_t entry = 0; entry < list.documentCount; ++entry) {
    uint64_t topic = 0;
    if (!reader.Next(topic, deltas)) return false;
    if (!ResolveTopic(file, units.topicTables, topic, title, path)) return false;
    topicSet.RecordKeywordOccurrences(title, path, slot.index, slot.count, list.titleWord, deltas);
  }
  return true;
}

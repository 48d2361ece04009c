#include "fts/location_decoder.h"

#include <string>
#include <utility>
#include <vector>

#include "chmfile.h"
#include "fts/location_list.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr uint64_t kMaxListSize = uint64_t{1} << 32;
// A list of this many topics, spread over a large file's topic tables, meets
// nearly every piece of them: they are then read all at once, on several threads.
constexpr uint64_t kTopicsForWholeTables = 256;

}  // namespace

bool DecodeLocations(const CHMFile& file, const FtsUnits& units, const LocationCodes& codes,
                     const LocationListRef& list, CSRTopicInfoArr& topicSet, KeywordSlot slot) {
  TopicTables tables(file, units.topicTables);
  return DecodeLocations(file, units.index, tables, codes, list, topicSet, slot);
}

bool DecodeLocations(const CHMFile& file, const chmUnitInfo& index, TopicTables& tables,
                     const LocationCodes& codes, const LocationListRef& list, CSRTopicInfoArr& topicSet,
                     KeywordSlot slot) {
  if (list.listSize >= kMaxListSize) return false;
  const std::string bytes = file.RetrieveBytes(index, list.listOffset, list.listSize);
  if (bytes.empty()) return false;
  if (list.documentCount >= kTopicsForWholeTables) tables.ReadAllPieces();
  LocationListReader reader(bytes, codes);
  std::vector<uint16_t> deltas;
  // Tables that keep no topic for later searches hand each topic's strings over
  // to the set, which keeps them; a topic met again is known by its number.
  const bool handOver = !tables.KeepsTopics();
  ResolvedTopic read;
  for (uint64_t entry = 0; entry < list.documentCount; ++entry) {
    uint64_t topic = 0;
    if (!reader.Next(topic, deltas)) return false;
    if (handOver) {
      if (topicSet.RecordKnownTopic(topic, slot.index, slot.count, list.titleWord, deltas)) continue;
      if (!tables.ReadOnce(topic, read)) return false;
      topicSet.RecordKeywordOccurrences(topic, std::move(read.title), std::move(read.path), slot.index,
                                        slot.count, list.titleWord, deltas);
      continue;
    }
    const ResolvedTopic* resolved = tables.Resolve(topic);
    if (resolved == nullptr) return false;
    topicSet.RecordKeywordOccurrences(topic, resolved->title, resolved->path, slot.index,
                                      slot.count, list.titleWord, deltas);
  }
  return true;
}

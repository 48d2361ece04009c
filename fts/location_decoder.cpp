/*
 * Turns one word's location list into topics and occurrences in the search's result set.
 * DecodeLocations reads the list's bytes, takes one entry at a time from a LocationListReader and
 * hands it to RecordTopicOccurrences, which finds the title and path. The tables, the delta buffer
 * and the scratch topic are reused from entry to entry.
 */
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
  // These tables live only for this call; a caller with several lists shares its own through the
  // other overload.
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
  ResolvedTopic scratch;
  for (uint64_t entry = 0; entry < list.documentCount; ++entry) {
    uint64_t topic = 0;
    if (!reader.Next(topic, deltas)) return false;
    if (!RecordTopicOccurrences(tables, topicSet, topic, slot, list.titleWord, deltas, scratch)) return false;
  }
  return true;
}

bool RecordTopicOccurrences(TopicTables& tables, CSRTopicInfoArr& topicSet, uint64_t topic, KeywordSlot slot,
                            bool titleWord, std::span<const uint16_t> deltas, ResolvedTopic& scratch) {
  if (!tables.KeepsTopics()) {
    // The set is asked first: a topic it already holds needs no table read and only gains the new
    // occurrences.
    if (topicSet.RecordKnownTopic(topic, slot.index, slot.count, titleWord, deltas)) return true;
    if (!tables.ReadOnce(topic, scratch)) return false;
    topicSet.RecordKeywordOccurrences(topic, std::move(scratch.title), std::move(scratch.path), slot.index,
                                      slot.count, titleWord, deltas);
    return true;
  }
  const ResolvedTopic* resolved = tables.Resolve(topic);
  if (resolved == nullptr) return false;
  // Passed without a move, unlike the scratch strings above: the tables keep these for later
  // lookups.
  topicSet.RecordKeywordOccurrences(topic, resolved->title, resolved->path, slot.index, slot.count, titleWord,
                                    deltas);
  return true;
}

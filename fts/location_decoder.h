// Decodes one matching word's location list into the search's topic set.
#pragma once

#include <chm_lib.h>

#include <cstdint>
#include <span>

#include "chm/topic_tables.h"
#include "fts/index_header.h"

class CHMFile;
class CSRTopicInfoArr;

// The internal files one index lookup reads, resolved once per lookup.
struct FtsUnits {
  chmUnitInfo index{};
  TopicTableUnits topicTables;
};

// Where a word's location list is and what it holds, from the word's leaf entry.
struct LocationListRef {
  uint64_t documentCount = 0;
  uint64_t listSize = 0;
  uint32_t listOffset = 0;
  // The word is indexed from topic titles: its locations weigh 8 each.
  bool titleWord = false;
};

// The keyword record a lookup fills: its index in the query and the query's
// number of records.
struct KeywordSlot {
  int32_t index = 0;
  int32_t count = 1;
};

// Records every topic of the list (with title and path from the topic tables) and
// the keyword record's occurrences in it. Topics without title or path are skipped.
// False when the list cannot be read or is 4 GiB or more, when a topic cannot be
// resolved, or when the list ends before the entries it claims; the topics decoded
// before that stay in the set.
bool DecodeLocations(const CHMFile& file, const FtsUnits& units, const LocationCodes& codes,
                     const LocationListRef& list, CSRTopicInfoArr& topicSet, KeywordSlot slot);
// Records topic number `topic` of a matching word in `topicSet` with the keyword
// record's occurrences (`deltas`), its title and path from `tables`. Tables that
// keep no topic for later searches hand each topic's strings over to the set, which
// keeps them (through `scratch`); a topic met again is known by its number. False
// when the topic cannot be resolved.
bool RecordTopicOccurrences(TopicTables& tables, CSRTopicInfoArr& topicSet, uint64_t topic, KeywordSlot slot,
                            bool titleWord, std::span<const uint16_t> deltas, ResolvedTopic& scratch);

// The same, with titles and paths from `tables`, which a lookup shares between
// all its lists (and a search between all its lookups in the file).
bool DecodeLocations(const CHMFile& file, const chmUnitInfo& index, TopicTables& tables,
                     const LocationCodes& codes, const LocationListRef& list, CSRTopicInfoArr& topicSet,
                     KeywordSlot slot);

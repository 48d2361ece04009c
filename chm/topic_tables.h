// Topic numbers of the full-text index to topic titles and paths, through the
// topic table "/#TOPICS", the string table "/#STRINGS", the URL table "/#URLTBL"
// and the URL string table "/#URLSTR".
//
// Nothing is cached: every topic costs a few small reads, so a lookup that meets
// the same topic in several location lists resolves it each time.
#pragma once

#include <cstdint>
#include <string>

#include "chmfile.h"

struct TopicTableUnits {
  chmUnitInfo topics{};
  chmUnitInfo strings{};
  chmUnitInfo urlTable{};
  chmUnitInfo urlStrings{};
};

// Resolves all four tables; false when one of them is missing.
bool ResolveTopicTables(const CHMFile& file, TopicTableUnits& units);

// The title and path of topic number `topic`. False when the topic or its URL
// entries lie outside their tables. A title that cannot be read is not a failure:
// it becomes "Untitled in index". Titles and paths are cut to 1024 bytes; paths
// come back exactly as stored.
bool ResolveTopic(const CHMFile& file, const TopicTableUnits& units, uint64_t topic,
                  std::u16string& title, std::u16string& path);

// Whether a topic holds every keyword group of the query in query order.
#pragma once

#include <cstdint>

class CSRTopicInfo;

// Walks the topic's position map in ascending position order and counts the
// chains group 0, 1, ..., `lastGroup` among the keyword occurrences (other words
// between them do not matter; a repeat of the group just seen keeps the chain, any
// other group breaks it until the next group-0 position). True when there is at
// least one chain, and always for a single-group query. Reads a topic that
// CountGroups has finished.
bool AllGroupsInOrder(const CSRTopicInfo& topic, int32_t lastGroup, int32_t& chains);

// Second evaluation pass: turns a topic's per-record occurrences into per-group
// evidence.
#pragma once

class CSQKeywordInfoArr;
class CSRTopicInfoArr;

// Gives every topic one count per keyword group of `query` (the occurrences of
// its words on their own plus the matches of its phrases, alternatives of one
// group adding into one count), enters the positions of words on their own into
// the topic's position map, and empties the topic's occurrences. Runs after
// FindPhraseMatches, which has left each phrase's match count in the entry of its
// first word.
//
// Only the ranker's order test reads the position map, and only for a query of
// several groups; `mapPositions` false leaves the map empty for a ranker that
// will not look.
void CountGroups(const CSQKeywordInfoArr& query, CSRTopicInfoArr& topics, bool mapPositions = true);

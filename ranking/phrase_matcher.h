// First evaluation pass: reduces the occurrences of every phrase of the query to
// the places where its words stand at consecutive positions, in query order.
#pragma once

class CSQKeywordInfoArr;
class CSRTopicInfoArr;

// For every topic and every phrase of `query`: the occurrence entry of the
// phrase's first word keeps the number of matches as its count, the entries of
// its other words are emptied, and the matched positions are entered into the
// topic's position map under the phrase's keyword group. Words on their own are
// left alone. With `mapPositions` false the position map is left as it is (see
// CountGroups).
void FindPhraseMatches(const CSQKeywordInfoArr& query, CSRTopicInfoArr& topics, bool mapPositions = true);

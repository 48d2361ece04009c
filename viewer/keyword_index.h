// The keyword index the viewer's index tab shows: the ".hhk" sitemap of every file
// of the set (named by its window definitions or system records, else its one
// ".hhk" at the top), merged into one list sorted by keyword as a desktop help
// viewer shows a merged index.
//
// A keyword lists the topics it leads to (an entry may name several, each titled);
// a "See Also" entry leads to another keyword instead. Sub-keywords stay below
// their keyword, sorted among themselves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CheckedContainers;

namespace viewer {

class HelpSetFiles;

struct IndexTopic {
  std::string title;  // UTF-8; empty when the index names none
  std::string url;    // the viewer's topic URL
};

struct IndexKeyword {
  std::string name;  // UTF-8, character references decoded
  std::size_t depth = 0;  // 0 for a keyword, 1 for its sub-keywords, ...
  std::vector<IndexTopic> topics;
  std::string seeAlso;  // the keyword this entry leads to; empty for most
};

// The merged index in display order; sub-keywords follow their keyword. The caller
// holds the access lock.
std::vector<IndexKeyword> ReadKeywordIndex(const HelpSetFiles& files, CheckedContainers* checked);

}  // namespace viewer

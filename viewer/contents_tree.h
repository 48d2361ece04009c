// The table of contents the viewer shows: the root file's sitemap, with the
// contents of every merged CHM file spliced in where its "Merge" entry stands, as
// a help viewer presents one help set.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CheckedContainers;

namespace cli::serve {

class HelpSetFiles;

struct ContentsNode {
  std::string name;  // UTF-8, character references decoded
  std::string url;   // the viewer's topic URL; empty for a heading without a page
  std::vector<ContentsNode> children;
};

// Reads the tree, opening each file of `files` at most once: a file merged twice
// (or merged into itself through a cycle) shows its contents at the first merge
// point only. The caller holds the access lock.
std::vector<ContentsNode> ReadContentsTree(const HelpSetFiles& files, CheckedContainers* checked);

}  // namespace cli::serve

// The table of contents the viewer shows: the root file's sitemap, with the
// top-level entries of every merged sitemap spliced in where its "Merge" entry
// stands, as a desktop help viewer presents one help set.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CheckedContainers;

namespace viewer {

class HelpSetFiles;

struct ContentsNode {
  std::string name;  // UTF-8, character references decoded
  std::string url;   // the viewer's topic URL; empty for a heading without a page
  std::vector<ContentsNode> children;
};

struct ContentsTree {
  std::vector<ContentsNode> nodes;
  // The files of the set whose sitemaps were spliced in through merge entries, in
  // the order first met, each once.
  std::vector<std::size_t> mergedFiles;
};

// Merge entries resolve through the library's merge resolver to files of `files`.
// A file may be spliced under several sitemaps and one sitemap at several places;
// a merge that would splice a (file, sitemap) pair into itself is cut. The caller
// holds the access lock.
ContentsTree ReadContentsTree(const HelpSetFiles& files, CheckedContainers* checked);

}  // namespace viewer

// Reads a table-of-contents sitemap (".hhc") into the tree of its entries, as the
// viewer shows it. The engine's own sitemap parser only counts entries and collects
// merge values; a viewer needs the names, pages and nesting as well.
//
// Nesting follows the lists of the sitemap: a list that follows an entry holds that
// entry's children. Values stay 8-bit as stored; the caller decodes them with the
// CHM file's code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli::serve {

struct SitemapEntry {
  std::string name;   // the first non-empty "Name" value
  std::string local;  // the first non-empty "Local" value: the page
  std::string merge;  // the "Merge" value: a CHM file whose contents go here
  std::vector<SitemapEntry> children;
};

struct SitemapLimits {
  // Lists nested deeper than this add their entries at the deepest level allowed,
  // so that a hostile sitemap cannot make the tree (and the recursive code that
  // walks it) arbitrarily deep.
  std::size_t maxDepth = 32;
  // Entries past this many are dropped.
  std::size_t maxEntries = 200000;
};

std::vector<SitemapEntry> ReadSitemapTree(std::string_view text, const SitemapLimits& limits = {});

}  // namespace cli::serve

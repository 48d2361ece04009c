// Which sitemaps of a CHM file are its table of contents and its keyword index.
//
// The file's window definitions or system records normally name them. Some help
// files name none, or a name the file does not hold; a help viewer then falls back
// to the one sitemap of that kind at the top of the file, and so does this.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/sitemap_tree.h"

class CHMFile;

namespace viewer {

// Paths inside `file` (open), beginning with "/"; empty when the file has none.
std::u16string ContentsSitemapOf(const CHMFile& file);
std::u16string IndexSitemapOf(const CHMFile& file);

// The entries of the sitemap at `path` (one of the above) in `file` (open); none
// when the file holds no such sitemap.
std::optional<std::vector<SitemapEntry>> ReadSitemapEntries(const CHMFile& file, const std::u16string& path,
                                                           const SitemapLimits& limits);

// A sitemap path as a merge entry or a contents value names it («/x.chm::/toc.hhc»,
// «toc.hhc», «\sub\toc.hhc»): the part inside the file, "/" separated, with a
// leading "/".
std::u16string InnerSitemapPath(std::u16string value);

}  // namespace viewer

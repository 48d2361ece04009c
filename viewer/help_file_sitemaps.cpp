/*
 * Finds the contents or index sitemap of a help file and reads its entries. The path the file
 * names is normalised and used if it resolves; otherwise the lookup falls back to the file's top
 * level by extension.
 */
#include "viewer/help_file_sitemaps.h"

#include <string_view>

#include "sitemap/sitemap_tokenizer.h"
#include "chmfile.h"
#include "platform/wide_string.h"

namespace viewer {
namespace {

std::u16string NamedOrOnly(const CHMFile& file, const std::u16string& named, std::string_view extension) {
  const std::u16string path = InnerSitemapPath(named);
  chmUnitInfo unit{};
  if (!path.empty() && file.ResolveObject(path, unit)) return path;
  return file.OnlyTopLevelFileWith(extension);
}

}  // namespace

// For example, "x.chm::\sub\toc.hhc" loses its file part, then has its slashes turned, and ends as
// "/sub/toc.hhc".
std::u16string InnerSitemapPath(std::u16string value) {
  const std::size_t separator = value.find(u"::");
  if (separator != std::u16string::npos && separator > 0) value = value.substr(separator + 2);
  platform::ReplaceAll(value, u'\\', u'/');
  value = platform::Trim(value);
  // An empty value stays empty instead of becoming "/", because NamedOrOnly and ReadSitemapEntries
  // take an empty path as no sitemap.
  if (!value.empty() && value.front() != u'/') value.insert(value.begin(), u'/');
  return value;
}

std::u16string ContentsSitemapOf(const CHMFile& file) { return NamedOrOnly(file, file.GetContentsFile(), ".hhc"); }

std::u16string IndexSitemapOf(const CHMFile& file) { return NamedOrOnly(file, file.GetIndexFile(), ".hhk"); }

std::optional<std::vector<SitemapEntry>> ReadSitemapEntries(const CHMFile& file, const std::u16string& path,
                                                           const SitemapLimits& limits) {
  chmUnitInfo unit{};
  if (path.empty() || !file.ResolveObject(path, unit)) return std::nullopt;
  SitemapTreeReader reader(limits);
  StreamSitemap(file, unit, reader);
  return reader.Take();
}

}  // namespace viewer

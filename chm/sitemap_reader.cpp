// The two facts taken from a CHM file's table of contents: the CHM files merged
// into it and the number of its topics. The sitemap is streamed through one small
// buffer, so a table of contents of any size costs the same memory.
#include <string>

#include "chmfile.h"
#include "platform/wide_string.h"
#include "sitemap_parser.h"

namespace {

constexpr uint64_t kChunkBytes = 4095;

// «Sub/Part.chm::\Part.hhc» gives «sub part.chm» and «/part.hhc».
void SplitMergeValue(const std::u16string& value, std::u16string& fileName,
                     std::u16string& sitemapPath) {
  const std::u16string lower = platform::ToLower(value);
  const size_t separator = lower.find(u"::");
  if (separator == std::u16string::npos || separator == 0) {
    // No sitemap named: the entry names a file alone, whose own contents file
    // then serves; both lists keep one element per merge entry.
    fileName = lower;
    sitemapPath.clear();
  } else {
    fileName = lower.substr(0, separator);
    sitemapPath = lower.substr(separator + 2);
  }
  platform::ReplaceAll(fileName, u"..\\", u" ");
  platform::ReplaceAll(fileName, u'/', u' ');
  fileName = platform::Trim(fileName);
  platform::ReplaceAll(sitemapPath, u'\\', u'/');
  sitemapPath = platform::Trim(sitemapPath);
}

}  // namespace

std::u16string CHMFile::SitemapPathFromContentsFile() const {
  const size_t separator = contentsFile.find(u"::");
  if (separator != std::u16string::npos && separator > 0) {
    return platform::Trim(std::u16string_view(contentsFile).substr(separator + 2));
  }
  return contentsFile;
}

template <typename Consumer>
void CHMFile::ReadInChunks(const chmUnitInfo& unit, Consumer&& consume) const {
  char buffer[kChunkBytes + 1];
  uint64_t offset = 0;
  for (;;) {
    const uint64_t got = RetrieveObject(unit, buffer, offset, kChunkBytes);
    buffer[got] = '\0';
    consume(std::string_view(buffer, static_cast<size_t>(got)));
    offset += got;
    if (got != kChunkBytes) break;
  }
}

bool CHMFile::GetMergedFiles(std::vector<std::u16string>& fileNames,
                             std::vector<std::u16string>& sitemapPaths,
                             const std::u16string& sitemapPath) const {
  if (contentsFile.empty()) return false;
  const std::u16string path = sitemapPath.empty() ? SitemapPathFromContentsFile() : sitemapPath;
  chmUnitInfo unit{};
  if (!ResolveObject(path, unit)) return false;

  std::vector<std::string> mergeValues;
  CSitemapParser parser(CSitemapParser::SITEMAP_MERGE, &mergeValues);
  ReadInChunks(unit, [&](std::string_view chunk) { parser.Parse(chunk); });

  for (const std::string& raw : mergeValues) {
    std::u16string fileName;
    std::u16string mergedSitemap;
    SplitMergeValue(DecodeText(raw), fileName, mergedSitemap);
    fileNames.push_back(std::move(fileName));
    sitemapPaths.push_back(std::move(mergedSitemap));
  }
  return true;
}

int32_t CHMFile::GetTopicCount(const std::u16string& fallbackSitemapPath) const {
  if (contentsFile.empty()) return -1;
  chmUnitInfo unit{};
  if (!ResolveObject(SitemapPathFromContentsFile(), unit)) {
    std::u16string fallback = fallbackSitemapPath;
    platform::ReplaceAll(fallback, u'\\', u'/');
    if (!ResolveObject(fallback, unit)) return 0;
  }
  CSitemapParser parser(CSitemapParser::SITEMAP_COUNT);
  ReadInChunks(unit, [&](std::string_view chunk) { parser.Parse(chunk); });
  return parser.GetEntryCount();
}

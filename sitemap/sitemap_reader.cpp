// The two facts taken from a CHM file's table of contents: the CHM files merged
// into it and the number of its topics. The sitemap is streamed through one small
// buffer, so a table of contents of any size costs the same memory.
#include <cstring>
#include <string>

#include "chmfile.h"
#include "platform/wide_string.h"
#include "sitemap/sitemap_parser.h"

namespace {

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

struct TopLevelListing {
  std::string_view extension;
  std::vector<std::string> found;
};

int CollectTopLevelFile(chmFile*, chmUnitInfo* unit, void* context) {
  auto& listing = *static_cast<TopLevelListing*>(context);
  const std::string_view path(unit->path, strnlen(unit->path, sizeof(unit->path)));
  const std::string_view extension = listing.extension;
  const bool topLevel = path.size() > 1 && path.front() == '/' && path.find('/', 1) == std::string_view::npos;
  if (topLevel && path.size() > extension.size() &&
      platform::EqualsNoCase(path.substr(path.size() - extension.size()), extension)) {
    listing.found.emplace_back(path);
  }
  // Two are as many as one needs to know that there is no single one.
  return listing.found.size() > 1 ? CHM_ENUMERATOR_SUCCESS : CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

std::u16string CHMFile::OnlyTopLevelFileWith(std::string_view extension) const {
  if (_chmFile == nullptr || extension.empty()) return {};
  TopLevelListing listing{extension, {}};
  // The directory was walked whole by the container check before the file opened.
  chm_enumerate_dir(_chmFile, "/", CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectTopLevelFile, &listing);
  return listing.found.size() == 1 ? DecodeText(listing.found.front()) : std::u16string();
}

std::u16string CHMFile::SitemapPathFromContentsFile() const {
  const size_t separator = contentsFile.find(u"::");
  if (separator != std::u16string::npos && separator > 0) {
    return platform::Trim(std::u16string_view(contentsFile).substr(separator + 2));
  }
  return contentsFile;
}

namespace {

// The merge values of a sitemap, and, when asked for, its topic count from the same
// reading: each tag goes to a parser in merge mode and to one in count mode, which
// see exactly the tags each would have read on its own.
class MergeAndCountParser : public CSitemapTokenizer {
 public:
  MergeAndCountParser(std::vector<std::string>* mergeValues, bool counting)
      : merge(CSitemapParser::SITEMAP_MERGE, mergeValues), count(CSitemapParser::SITEMAP_COUNT), counting_(counting) {}

  CSitemapParser merge;
  CSitemapParser count;

 protected:
  void OnTag(std::string_view text, bool) override {
    merge.HandleTag(text);
    if (counting_) count.HandleTag(text);
  }

 private:
  const bool counting_;
};

bool SameUnit(const chmUnitInfo& a, const chmUnitInfo& b) {
  return a.space == b.space && a.start == b.start && a.length == b.length;
}

}  // namespace

bool CHMFile::GetMergeValues(std::vector<std::u16string>& values, const std::u16string& sitemapPath) const {
  return ReadMergeSitemap(values, sitemapPath, nullptr);
}

bool CHMFile::GetMergeValuesAndTopicCount(std::vector<std::u16string>& values, const std::u16string& sitemapPath,
                                          std::optional<int32_t>& topicCount) const {
  return ReadMergeSitemap(values, sitemapPath, &topicCount);
}

bool CHMFile::ReadMergeSitemap(std::vector<std::u16string>& values, const std::u16string& sitemapPath,
                               std::optional<int32_t>* topicCount) const {
  if (topicCount != nullptr) topicCount->reset();
  if (contentsFile.empty()) return false;
  const std::u16string contents = SitemapPathFromContentsFile();
  const std::u16string path = sitemapPath.empty() ? contents : sitemapPath;
  chmUnitInfo unit{};
  if (!ResolveObject(path, unit)) return false;
  // The count is GetTopicCount's only when this is the sitemap it reads.
  chmUnitInfo counted{};
  const bool counting =
      topicCount != nullptr && (path == contents || (ResolveObject(contents, counted) && SameUnit(counted, unit)));
  std::vector<std::string> mergeValues;
  MergeAndCountParser parser(&mergeValues, counting);
  StreamSitemap(*this, unit, parser);
  for (const std::string& raw : mergeValues) values.push_back(DecodeText(raw));
  if (counting) *topicCount = parser.count.GetEntryCount();
  return true;
}

bool CHMFile::GetMergedFiles(std::vector<std::u16string>& fileNames,
                             std::vector<std::u16string>& sitemapPaths,
                             const std::u16string& sitemapPath) const {
  std::vector<std::u16string> values;
  if (!GetMergeValues(values, sitemapPath)) return false;
  for (const std::u16string& value : values) {
    std::u16string fileName;
    std::u16string mergedSitemap;
    SplitMergeValue(value, fileName, mergedSitemap);
    fileNames.push_back(std::move(fileName));
    sitemapPaths.push_back(std::move(mergedSitemap));
  }
  return true;
}

bool CHMFile::FindCountedSitemap(const std::u16string& fallbackSitemapPath, chmUnitInfo& unit) const {
  if (contentsFile.empty()) return false;
  if (ResolveObject(SitemapPathFromContentsFile(), unit)) return true;
  std::u16string fallback = fallbackSitemapPath;
  platform::ReplaceAll(fallback, u'\\', u'/');
  return ResolveObject(fallback, unit);
}

int32_t CHMFile::GetTopicCount(const std::u16string& fallbackSitemapPath) const {
  if (contentsFile.empty()) return -1;
  chmUnitInfo unit{};
  if (!FindCountedSitemap(fallbackSitemapPath, unit)) return 0;
  CSitemapParser parser(CSitemapParser::SITEMAP_COUNT);
  StreamSitemap(*this, unit, parser);
  return parser.GetEntryCount();
}

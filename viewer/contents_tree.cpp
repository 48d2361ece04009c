#include "viewer/contents_tree.h"

#include <algorithm>
#include <optional>

#include "chmfile.h"
#include "viewer/help_set_files.h"
#include "viewer/html_entities.h"
#include "viewer/sitemap_tree.h"
#include "viewer/topic_address.h"
#include "platform/wide_string.h"

namespace cli::serve {
namespace {

// Sitemaps of real help files are at most a few megabytes.
constexpr uint64_t kMaxSitemapBytes = 32u << 20;
// Nesting of the whole tree, merged contents included, and of merges inside merges.
constexpr std::size_t kMaxTreeDepth = 32;
constexpr std::size_t kMaxMergeDepth = 32;
constexpr std::size_t kMaxNodes = 200000;

std::string Trimmed(std::string_view text) {
  return platform::Utf16ToUtf8(platform::Trim(platform::Utf8ToUtf16(text)));
}

// The sitemap named by a contents file value, which may point into the file itself
// ("/notes.chm::/notes.hhc") as well as name the sitemap alone.
std::u16string SitemapPathOf(std::u16string contentsFile) {
  const std::size_t separator = contentsFile.find(u"::");
  if (separator != std::u16string::npos && separator > 0) contentsFile = contentsFile.substr(separator + 2);
  platform::ReplaceAll(contentsFile, u'\\', u'/');
  contentsFile = platform::Trim(contentsFile);
  if (!contentsFile.empty() && contentsFile.front() != u'/') contentsFile.insert(contentsFile.begin(), u'/');
  return contentsFile;
}

// A scheme such as "http:" or "javascript:" before any folder separator: a page
// outside the help set, which the viewer does not open.
bool HasForeignScheme(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  return colon != std::string_view::npos && colon < reference.find_first_of("/\\");
}

// Re-encodes every value of the tree as UTF-8, in place, while its file is open.
void DecodeEntries(std::vector<SitemapEntry>& entries, const CHMFile& file) {
  for (SitemapEntry& entry : entries) {
    entry.name = platform::Utf16ToUtf8(DecodeHtmlEntities(file.DecodeText(entry.name)));
    entry.local = Trimmed(platform::Utf16ToUtf8(DecodeHtmlEntities(file.DecodeText(entry.local))));
    entry.merge = Trimmed(platform::Utf16ToUtf8(file.DecodeText(entry.merge)));
    DecodeEntries(entry.children, file);
  }
}

struct MergeTarget {
  std::string chmFileName;
  std::string sitemapPath;  // empty: the merged file's own contents
};

// «editing.chm::/editing.hhc», or a file name alone.
MergeTarget ParseMerge(const std::string& merge) {
  if (const auto reference = ParseChmReference(merge)) {
    return {reference->chmFileName, reference->innerPath};
  }
  const std::size_t slash = merge.find_last_of("/\\");
  return {slash == std::string::npos ? merge : merge.substr(slash + 1), {}};
}

class ContentsTreeReader {
 public:
  ContentsTreeReader(const HelpSetFiles& files, CheckedContainers* checked)
      : files_(files), checked_(checked), expanded_(files.Count(), false) {}

  std::vector<ContentsNode> ReadFile(std::size_t fileIndex, const std::u16string& sitemapPath,
                                     std::size_t treeDepth, std::size_t mergeDepth) {
    if (fileIndex >= expanded_.size() || expanded_[fileIndex] || mergeDepth > kMaxMergeDepth) return {};
    expanded_[fileIndex] = true;
    std::u16string path;
    std::vector<SitemapEntry> entries = ReadEntries(fileIndex, sitemapPath, treeDepth, path);
    return Convert(entries, fileIndex, platform::Utf16ToUtf8(path), treeDepth, mergeDepth);
  }

 private:
  // The file is closed again before merged files are read, so that a deep chain of
  // merges keeps one file open at a time.
  std::vector<SitemapEntry> ReadEntries(std::size_t fileIndex, const std::u16string& sitemapPath,
                                        std::size_t treeDepth, std::u16string& path) {
    CHMFile file;
    if (!file.Open(files_.Path(fileIndex), checked_)) return {};
    path = SitemapPathOf(sitemapPath.empty() ? file.GetContentsFile() : sitemapPath);
    chmUnitInfo unit{};
    if (path.empty() || !file.ResolveObject(path, unit)) return {};
    const std::string text = file.RetrieveBytes(unit, 0, std::min<uint64_t>(unit.length, kMaxSitemapBytes));
    SitemapLimits limits;
    limits.maxDepth = kMaxTreeDepth - std::min(treeDepth, kMaxTreeDepth - 1);
    limits.maxEntries = kMaxNodes;
    std::vector<SitemapEntry> entries = ReadSitemapTree(text, limits);
    DecodeEntries(entries, file);
    return entries;
  }

  std::vector<ContentsNode> Convert(const std::vector<SitemapEntry>& entries, std::size_t fileIndex,
                                    const std::string& sitemapPath, std::size_t treeDepth,
                                    std::size_t mergeDepth) {
    std::vector<ContentsNode> nodes;
    for (const SitemapEntry& entry : entries) {
      if (!entry.merge.empty()) {
        std::vector<ContentsNode> merged = ReadMerge(entry.merge, treeDepth, mergeDepth);
        std::move(merged.begin(), merged.end(), std::back_inserter(nodes));
        continue;
      }
      if (nodeCount_ >= kMaxNodes) break;
      ++nodeCount_;
      ContentsNode node;
      node.name = entry.name;
      node.url = UrlOfLocal(fileIndex, sitemapPath, entry.local);
      if (treeDepth + 1 < kMaxTreeDepth) {
        node.children = Convert(entry.children, fileIndex, sitemapPath, treeDepth + 1, mergeDepth);
      }
      nodes.push_back(std::move(node));
    }
    return nodes;
  }

  std::vector<ContentsNode> ReadMerge(const std::string& merge, std::size_t treeDepth, std::size_t mergeDepth) {
    const MergeTarget target = ParseMerge(merge);
    const std::optional<std::size_t> index = files_.IndexOfName(platform::Utf8ToUtf16(target.chmFileName));
    if (!index) return {};
    return ReadFile(*index, platform::Utf8ToUtf16(target.sitemapPath), treeDepth, mergeDepth + 1);
  }

  std::string UrlOfLocal(std::size_t fileIndex, const std::string& sitemapPath, std::string_view local) const {
    const ReferenceParts parts = SplitReferenceSuffix(local);
    if (parts.path.empty()) return {};
    std::optional<std::string> inner;
    if (const auto reference = ParseChmReference(parts.path)) {
      const std::optional<std::size_t> index = files_.IndexOfName(platform::Utf8ToUtf16(reference->chmFileName));
      if (!index) return {};
      fileIndex = *index;
      inner = NormalizeInnerPath(reference->innerPath);
    } else if (!HasForeignScheme(parts.path)) {
      inner = ResolveInnerPath(sitemapPath, parts.path);
    }
    return inner ? TopicUrl(fileIndex, *inner, parts.suffix) : std::string();
  }

  const HelpSetFiles& files_;
  CheckedContainers* checked_;
  std::vector<bool> expanded_;
  std::size_t nodeCount_ = 0;
};

}  // namespace

std::vector<ContentsNode> ReadContentsTree(const HelpSetFiles& files, CheckedContainers* checked) {
  if (files.Count() == 0) return {};
  ContentsTreeReader reader(files, checked);
  return reader.ReadFile(0, u"", 0, 0);
}

}  // namespace cli::serve

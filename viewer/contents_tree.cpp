/*
 * Builds the contents tree depth first, beginning with the root file's own sitemap. Splice fetches
 * a sitemap and hands its entries to Convert, which makes nodes of plain entries and passes merge
 * entries to SpliceMerge; that finds the target and calls Splice again with the same output list,
 * so merged entries land where the merge entry stood. The sitemap cache, the chain of splices in
 * progress and the node count are shared by the whole recursion, and a reader object serves a
 * single Read.
 */
#include "viewer/contents_tree.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "sitemap/merge_resolver.h"
#include "chmfile.h"
#include "platform/html_entities.h"
#include "platform/wide_string.h"
#include "viewer/help_file_sitemaps.h"
#include "viewer/help_set_files.h"
#include "viewer/sitemap_tree.h"
#include "viewer/topic_address.h"

namespace viewer {
namespace {

// Nesting of the whole tree, merged contents included, and of merges inside merges.
constexpr std::size_t kMaxTreeDepth = 32;
// Needed beside the tree depth because a splice keeps its caller's depth: files that merge one
// another in a long chain at top level would recurse without ever going deeper in the tree.
constexpr std::size_t kMaxMergeDepth = 32;
constexpr std::size_t kMaxNodes = 200000;

std::string Trimmed(std::string_view text) {
  return platform::Utf16ToUtf8(platform::Trim(platform::Utf8ToUtf16(text)));
}

// Re-encodes every value of the tree as UTF-8, in place, while its file is open.
void DecodeEntries(std::vector<SitemapEntry>& entries, const CHMFile& file) {
  for (SitemapEntry& entry : entries) {
    entry.name = platform::Utf16ToUtf8(platform::DecodeHtmlEntities(file.DecodeText(entry.name)));
    entry.local = Trimmed(platform::Utf16ToUtf8(platform::DecodeHtmlEntities(file.DecodeText(entry.local))));
    entry.merge = Trimmed(platform::Utf16ToUtf8(file.DecodeText(entry.merge)));
    DecodeEntries(entry.children, file);
  }
}

// One sitemap of one file, read once however often it is spliced.
struct ReadSitemap {
  std::string path;  // UTF-8 inner path, for resolving relative pages
  std::vector<SitemapEntry> entries;
};

class ContentsTreeReader {
 public:
  ContentsTreeReader(const HelpSetFiles& files, CheckedContainers* checked) : files_(files), checked_(checked) {}

  ContentsTree Read() {
    ContentsTree tree;
    Splice(0, u"", 0, tree.nodes);
    tree.mergedFiles = std::move(mergedFiles_);
    return tree;
  }

 private:
  using SitemapKey = std::pair<std::size_t, std::u16string>;

  void Splice(std::size_t fileIndex, const std::u16string& sitemapPath, std::size_t treeDepth,
              std::vector<ContentsNode>& out) {
    if (active_.size() >= kMaxMergeDepth) return;
    const ReadSitemap* sitemap = Sitemap(fileIndex, sitemapPath);
    if (sitemap == nullptr) return;
    // The key uses the resolved path, not the one asked for, so that an empty path (the file's
    // contents sitemap) and a spelling such as "TOC.hhc" for "/toc.hhc" count as the same sitemap
    // when looking for cycles.
    const SitemapKey key{fileIndex, platform::ToLower(platform::Utf8ToUtf16(sitemap->path))};
    if (std::find(active_.begin(), active_.end(), key) != active_.end()) return;
    active_.push_back(key);
    Convert(sitemap->entries, fileIndex, sitemap->path, treeDepth, out);
    // Only the chain being spliced stays listed, so the same sitemap can appear again elsewhere in
    // the tree.
    active_.pop_back();
  }

  // The sitemap, read on first use; null when the file or sitemap cannot be read.
  const ReadSitemap* Sitemap(std::size_t fileIndex, const std::u16string& sitemapPath) {
    const SitemapKey asNamed{fileIndex, platform::ToLower(sitemapPath)};
    // A failed read is cached as an empty optional, so further merges naming it do not open the
    // file again.
    if (const auto cached = cache_.find(asNamed); cached != cache_.end()) return cached->second ? &*cached->second : nullptr;
    std::optional<ReadSitemap>& slot = cache_[asNamed];
    slot = ReadEntries(fileIndex, sitemapPath);
    return slot ? &*slot : nullptr;
  }

  std::optional<ReadSitemap> ReadEntries(std::size_t fileIndex, const std::u16string& sitemapPath) {
    if (fileIndex >= files_.Count()) return std::nullopt;
    CHMFile file;
    if (!file.Open(files_.Path(fileIndex), checked_)) return std::nullopt;
    const std::u16string path = sitemapPath.empty() ? ContentsSitemapOf(file) : InnerSitemapPath(sitemapPath);
    SitemapLimits limits;
    limits.maxDepth = kMaxTreeDepth;
    limits.maxEntries = kMaxNodes;
    std::optional<std::vector<SitemapEntry>> entries = ReadSitemapEntries(file, path, limits);
    if (!entries) return std::nullopt;
    ReadSitemap sitemap{platform::Utf16ToUtf8(path), std::move(*entries)};
    DecodeEntries(sitemap.entries, file);
    return sitemap;
  }

  void Convert(const std::vector<SitemapEntry>& entries, std::size_t fileIndex, const std::string& sitemapPath,
               std::size_t treeDepth, std::vector<ContentsNode>& out) {
    for (const SitemapEntry& entry : entries) {
      if (nodeCount_ >= kMaxNodes) return;
      // A merge entry makes no node: its own name and children are dropped, even when its target
      // is not found.
      if (!entry.merge.empty()) {
        SpliceMerge(fileIndex, entry.merge, treeDepth, out);
        continue;
      }
      ++nodeCount_;
      ContentsNode node;
      node.name = entry.name;
      node.url = files_.TopicUrlOfSitemapLink(fileIndex, sitemapPath, entry.local);
      // A node at depth 31 is kept without its children, which would be at depth 32.
      if (treeDepth + 1 < kMaxTreeDepth) Convert(entry.children, fileIndex, sitemapPath, treeDepth + 1, node.children);
      out.push_back(std::move(node));
    }
  }

  void SpliceMerge(std::size_t fileIndex, const std::string& merge, std::size_t treeDepth,
                   std::vector<ContentsNode>& out) {
    const std::optional<MERGED_SET_FILE> target =
        FindMergedSetFile(files_.Paths(), fileIndex, platform::Utf8ToUtf16(merge));
    if (!target) return;
    if (std::find(mergedFiles_.begin(), mergedFiles_.end(), target->fileIndex) == mergedFiles_.end()) {
      mergedFiles_.push_back(target->fileIndex);
    }
    Splice(target->fileIndex, target->sitemapPath, treeDepth, out);
  }

  const HelpSetFiles& files_;
  CheckedContainers* checked_;
  // Splice holds a pointer into this map while nested merges insert more sitemaps; std::map never
  // moves its elements.
  std::map<SitemapKey, std::optional<ReadSitemap>> cache_;
  std::vector<SitemapKey> active_;
  std::vector<std::size_t> mergedFiles_;
  // Counts over all splices, so a sitemap spliced twice uses up its share of kMaxNodes twice.
  std::size_t nodeCount_ = 0;
};

}  // namespace

ContentsTree ReadContentsTree(const HelpSetFiles& files, CheckedContainers* checked) {
  if (files.Count() == 0) return {};
  return ContentsTreeReader(files, checked).Read();
}

}  // namespace viewer

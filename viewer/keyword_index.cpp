/*
 * Builds one keyword list for the whole help set. Each file's index sitemap becomes a tree of
 * nodes, the trees are joined in set order, equal keywords are merged level by level, and the
 * result is flattened with every parent directly before its sub-keywords. Merging must come before
 * flattening, because only the tree shows which sub-keywords belong together.
 */
#include "viewer/keyword_index.h"

#include <algorithm>
#include <optional>

#include "chmfile.h"
#include "platform/html_entities.h"
#include "platform/wide_string.h"
#include "viewer/help_file_sitemaps.h"
#include "viewer/help_set_files.h"
#include "viewer/sitemap_tree.h"
#include "viewer/topic_address.h"

namespace viewer {
namespace {

// Indexes of large reference sets hold some 50,000 keywords.
constexpr std::size_t kMaxKeywords = 500000;
constexpr std::size_t kMaxDepth = 8;

// A keyword with its sub-keywords, as merged and sorted.
struct KeywordNode {
  IndexKeyword keyword;
  // Lower-case name, used both for ordering and for deciding that two keywords are the same; the
  // shown name keeps its case.
  std::u16string sortKey;
  std::vector<KeywordNode> children;
};

std::string Decoded(const CHMFile& file, const std::string& bytes) {
  // References are decoded before trimming, so a space written as "&#32;" at either end goes too.
  return platform::Utf16ToUtf8(platform::Trim(platform::DecodeHtmlEntities(file.DecodeText(bytes))));
}

class IndexReader {
 public:
  IndexReader(const HelpSetFiles& files, CheckedContainers* checked) : files_(files), checked_(checked) {}

  std::vector<KeywordNode> ReadFile(std::size_t fileIndex) {
    CHMFile file;
    if (!file.Open(files_.Path(fileIndex), checked_)) return {};
    const std::u16string path = IndexSitemapOf(file);
    SitemapLimits limits;
    limits.maxDepth = kMaxDepth;
    limits.maxEntries = kMaxKeywords;
    const std::optional<std::vector<SitemapEntry>> entries = ReadSitemapEntries(file, path, limits);
    // A file that cannot be opened or gives no entries adds nothing, and the other files are still
    // read.
    if (!entries) return {};
    return Convert(*entries, file, fileIndex, platform::Utf16ToUtf8(path), 0);
  }

 private:
  std::vector<KeywordNode> Convert(const std::vector<SitemapEntry>& entries, const CHMFile& file,
                                   std::size_t fileIndex, const std::string& sitemapPath, std::size_t depth) {
    std::vector<KeywordNode> nodes;
    for (const SitemapEntry& entry : entries) {
      // Skipping an entry drops its children as well, since they are converted only further down.
      if (!entry.merge.empty() || entry.name.empty()) continue;
      KeywordNode node;
      node.keyword.name = Decoded(file, entry.name);
      node.keyword.depth = depth;
      node.keyword.seeAlso = entry.seeAlso.empty() ? std::string() : Decoded(file, entry.seeAlso);
      for (const SitemapLink& link : entry.links) {
        const std::string url = files_.TopicUrlOfSitemapLink(fileIndex, sitemapPath, Decoded(file, link.local));
        // Links that lead to no page of the set are left out, but the keyword stays even with no
        // topics, as it may have sub-keywords or a see-also.
        if (!url.empty()) node.keyword.topics.push_back({link.title.empty() ? "" : Decoded(file, link.title), url});
      }
      node.sortKey = platform::ToLower(platform::Utf8ToUtf16(node.keyword.name));
      node.children = Convert(entry.children, file, fileIndex, sitemapPath, depth + 1);
      nodes.push_back(std::move(node));
    }
    return nodes;
  }

  const HelpSetFiles& files_;
  CheckedContainers* checked_;
};

// Keywords of one name at one level, from several files or written twice, become
// one: their topics and sub-keywords are put together.
void MergeAndSort(std::vector<KeywordNode>& nodes) {
  // Equal keys must be adjacent for the loop below, which compares only with the last merged node.
  // Stability keeps them in set order, so the spelling from the earliest file is the one shown.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const KeywordNode& a, const KeywordNode& b) { return a.sortKey < b.sortKey; });
  std::vector<KeywordNode> merged;
  for (KeywordNode& node : nodes) {
    if (!merged.empty() && merged.back().sortKey == node.sortKey) {
      KeywordNode& into = merged.back();
      for (IndexTopic& topic : node.keyword.topics) {
        // Topics are the same when their URLs are; the title met first is kept. With "Print" in
        // two files, differing URLs give one keyword with two topics.
        const bool known = std::any_of(into.keyword.topics.begin(), into.keyword.topics.end(),
                                       [&](const IndexTopic& t) { return t.url == topic.url; });
        if (!known) into.keyword.topics.push_back(std::move(topic));
      }
      if (into.keyword.seeAlso.empty()) into.keyword.seeAlso = std::move(node.keyword.seeAlso);
      std::move(node.children.begin(), node.children.end(), std::back_inserter(into.children));
      continue;
    }
    merged.push_back(std::move(node));
  }
  // Only after the whole level is merged does each node hold the children of all its duplicates,
  // so sorting them earlier would miss some.
  for (KeywordNode& node : merged) MergeAndSort(node.children);
  nodes = std::move(merged);
}

void Flatten(std::vector<KeywordNode>& nodes, std::vector<IndexKeyword>& out) {
  for (KeywordNode& node : nodes) {
    // Moves out the keyword alone; `children` is a separate member and still valid for the next
    // call. The depth set in Convert is what tells the levels apart in the flat list.
    out.push_back(std::move(node.keyword));
    Flatten(node.children, out);
  }
}

}  // namespace

std::vector<IndexKeyword> ReadKeywordIndex(const HelpSetFiles& files, CheckedContainers* checked) {
  IndexReader reader(files, checked);
  std::vector<KeywordNode> all;
  // The limit counts top-level keywords and is tested between files, so a file once begun is added
  // whole.
  for (std::size_t i = 0; i < files.Count() && all.size() < kMaxKeywords; ++i) {
    std::vector<KeywordNode> keywords = reader.ReadFile(i);
    std::move(keywords.begin(), keywords.end(), std::back_inserter(all));
  }
  MergeAndSort(all);
  std::vector<IndexKeyword> flat;
  Flatten(all, flat);
  return flat;
}

}  // namespace viewer

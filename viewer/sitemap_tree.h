// Reads a sitemap (".hhc" table of contents, ".hhk" keyword index) into the tree of
// its entries, as the viewer shows it. The tags come from the library's sitemap
// tokenizer, the one the engine's merge discovery reads the same files with.
//
// Nesting follows the lists of the sitemap: a list holds the children of the entry
// before it. An object with a "Merge" parameter is no entry but a place where
// another sitemap's entries go, so a list after it belongs to the entry before the
// merge. Values stay 8-bit as stored; the caller decodes them with the CHM file's
// code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sitemap/sitemap_tokenizer.h"

namespace viewer {

// One page an entry leads to: a keyword of an index may name several, each with a
// title of its own.
struct SitemapLink {
  std::string title;  // the "Name" written before the page; empty when none was
  std::string local;
};

struct SitemapEntry {
  std::string name;   // the first non-empty "Name" value
  std::string local;  // the first non-empty "Local" value: the page
  std::string merge;  // the "Merge" value: the entry stands for another sitemap's entries
  std::string seeAlso;  // an index entry's "See Also": the keyword it leads to
  std::vector<SitemapLink> links;  // every "Local" value with the "Name" before it
  std::vector<SitemapEntry> children;
};

struct SitemapLimits {
  // Lists nested deeper than this add their entries at the deepest level allowed,
  // so that a hostile sitemap cannot make the tree (and the recursive code that
  // walks it) arbitrarily deep.
  std::size_t maxDepth = 32;
  // Entries past this many are dropped.
  std::size_t maxEntries = 200000;
  // An entry's pages past this many are dropped.
  std::size_t maxLinks = 64;
};

class SitemapTreeReader : public CSitemapTokenizer {
 public:
  explicit SitemapTreeReader(const SitemapLimits& limits = {});
  std::vector<SitemapEntry> Take();

 protected:
  void OnTag(std::string_view text, bool repeated) override;

 private:
  void OpenList();
  void CloseList();
  void OpenObject();
  void CloseObject();
  void AddParam(std::string_view attributes);

  SitemapLimits limits_;
  std::vector<SitemapEntry> roots_;
  std::vector<std::vector<SitemapEntry>*> levels_;
  SitemapEntry current_;
  bool inObject_ = false;
  bool nameBeforeLocal_ = false;
  std::size_t entryCount_ = 0;
};

// `text` fed in the chunks a CHM file's sitemap is read in.
std::vector<SitemapEntry> ReadSitemapTree(std::string_view text, const SitemapLimits& limits = {});

}  // namespace viewer

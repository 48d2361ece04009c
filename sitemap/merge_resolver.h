// Where a "Merge" entry of a table of contents leads: the CHM file it names and the
// sitemap inside that file. The one reading of merge values, shared by the engine's
// search set and by hosts that splice merged contents or follow links between the
// files of a set, so that both always mean the same file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MERGE_TARGET {
  // File-system path of the merged CHM file: the file found on disk, or, when none
  // is, the path as the entry names it.
  std::u16string chmPath;
  // The sitemap inside it, lower-case with "/" separators and a leading "/"; empty
  // when the entry names the file alone (its own contents file then serves).
  std::u16string sitemapPath;
};

// A merge value («sub/other.chm::/other.hhc», «ms-its:other.chm::/o.hhc», «other.chm»)
// written in a sitemap of the CHM file `mergingChmPath`. The name is relative to the
// merging file's folder; the exact name is taken before a match in another letter
// case, and a folder part that leads nowhere falls back to the name in the merging
// file's own folder, where help compilers put merged files. Nothing when the value
// names no file.
std::optional<MERGE_TARGET> ResolveMergeValue(const std::u16string& mergingChmPath, std::u16string_view value);

// Index in `setPaths` (the files of a help set) of the file `chmPath` names: the
// exact path first, then one that differs in letter case.
std::optional<std::size_t> FindSetFile(const std::vector<std::u16string>& setPaths, const std::u16string& chmPath);

// The file of the set that a merge value in a sitemap of set file `mergingIndex`
// leads to, with the sitemap it names.
struct MERGED_SET_FILE {
  std::size_t fileIndex = 0;
  std::u16string sitemapPath;
};
std::optional<MERGED_SET_FILE> FindMergedSetFile(const std::vector<std::u16string>& setPaths,
                                                 std::size_t mergingIndex, std::u16string_view value);

// The CHM files of the served help set, in search-set order (the root first), and
// the lookup that turns a CHM path into the index the viewer's URLs carry. Merge
// entries and links naming other files of the set resolve through the library's
// merge resolver against these paths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class HelpSetFiles {
 public:
  HelpSetFiles() = default;
  explicit HelpSetFiles(std::vector<std::u16string> chmPaths);

  std::size_t Count() const { return paths_.size(); }
  const std::u16string& Path(std::size_t index) const { return paths_.at(index); }
  const std::vector<std::u16string>& Paths() const { return paths_; }
  // The file name of file `index` (UTF-8), as the viewer shows it.
  std::string FileName(std::size_t index) const;

  // The file whose path is `chmPath`: the exact path first, then one that differs
  // in letter case.
  std::optional<std::size_t> IndexOfPath(const std::u16string& chmPath) const;
  // The file a reference in a page or sitemap of file `fromIndex` names
  // («other.chm::/page.htm», «ms-its:sub/other.chm::/page.htm»), relative to that
  // file's folder as merge entries are.
  std::optional<std::size_t> IndexOfReference(std::size_t fromIndex, const std::u16string& reference) const;
  // The viewer URL of a sitemap entry's «Local» value (UTF-8) in the sitemap
  // `sitemapPath` of file `fileIndex`: a page of that file relative to the sitemap,
  // or a page of another file of the set; empty when it names neither.
  std::string TopicUrlOfSitemapLink(std::size_t fileIndex, const std::string& sitemapPath,
                                    std::string_view local) const;

 private:
  std::vector<std::u16string> paths_;
};

}  // namespace viewer

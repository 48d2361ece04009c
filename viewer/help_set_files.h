// The CHM files of the served help set, in search-set order (the root first), and
// the lookups that turn a CHM path or name into the index the viewer's URLs carry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cli::serve {

class HelpSetFiles {
 public:
  HelpSetFiles() = default;
  explicit HelpSetFiles(std::vector<std::u16string> chmPaths);

  std::size_t Count() const { return paths.size(); }
  const std::u16string& Path(std::size_t index) const { return paths.at(index); }

  // The file whose path is `chmPath`, ignoring letter case as merge entries do.
  std::optional<std::size_t> IndexOfPath(const std::u16string& chmPath) const;
  // The file whose file name is `fileName` (no folder), ignoring letter case. Links
  // between the files of a set name them by file name; the first in set order wins
  // when two folders hold the same name.
  std::optional<std::size_t> IndexOfName(const std::u16string& fileName) const;

 private:
  std::vector<std::u16string> paths;
};

}  // namespace cli::serve

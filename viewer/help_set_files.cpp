#include "viewer/help_set_files.h"

#include "chm/merge_resolver.h"

namespace viewer {

HelpSetFiles::HelpSetFiles(std::vector<std::u16string> chmPaths) : paths_(std::move(chmPaths)) {}

std::optional<std::size_t> HelpSetFiles::IndexOfPath(const std::u16string& chmPath) const {
  return FindSetFile(paths_, chmPath);
}

std::optional<std::size_t> HelpSetFiles::IndexOfReference(std::size_t fromIndex,
                                                          const std::u16string& reference) const {
  const std::optional<MERGED_SET_FILE> target = FindMergedSetFile(paths_, fromIndex, reference);
  if (!target) return std::nullopt;
  return target->fileIndex;
}

}  // namespace viewer

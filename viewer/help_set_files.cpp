#include "viewer/help_set_files.h"

#include "platform/wide_string.h"

namespace cli::serve {
namespace {

std::u16string_view FileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

HelpSetFiles::HelpSetFiles(std::vector<std::u16string> chmPaths) : paths(std::move(chmPaths)) {}

std::optional<std::size_t> HelpSetFiles::IndexOfPath(const std::u16string& chmPath) const {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (platform::EqualsNoCase(paths[i], chmPath)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> HelpSetFiles::IndexOfName(const std::u16string& fileName) const {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (platform::EqualsNoCase(FileNameOf(paths[i]), fileName)) return i;
  }
  return std::nullopt;
}

}  // namespace cli::serve

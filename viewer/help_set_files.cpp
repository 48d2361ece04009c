/*
 * Turns CHM paths, references and sitemap links into positions in one list of paths, and a
 * position into a file name or topic URL. A lookup without a match gives nullopt or an empty
 * string.
 */
#include "viewer/help_set_files.h"

#include "sitemap/merge_resolver.h"
#include "platform/wide_string.h"
#include "viewer/topic_address.h"

namespace viewer {
namespace {

// A scheme such as "http:" or "javascript:" before any folder separator: a page
// outside the help set, which the tree and the index do not open.
bool HasForeignScheme(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  // Without a separator find_first_of gives npos, above any colon position, so "javascript:x" is
  // foreign; in "a/b:c.htm" the slash at 1 precedes the colon at 3, so it is not.
  return colon != std::string_view::npos && colon < reference.find_first_of("/\\");
}

}  // namespace

HelpSetFiles::HelpSetFiles(std::vector<std::u16string> chmPaths) : paths_(std::move(chmPaths)) {}

std::string HelpSetFiles::FileName(std::size_t index) const {
  const std::u16string& path = Path(index);
  const std::size_t slash = path.rfind(u'/');
  return platform::Utf16ToUtf8(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

std::optional<std::size_t> HelpSetFiles::IndexOfPath(const std::u16string& chmPath) const {
  return FindSetFile(paths_, chmPath);
}

std::optional<std::size_t> HelpSetFiles::IndexOfReference(std::size_t fromIndex,
                                                          const std::u16string& reference) const {
  const std::optional<MERGED_SET_FILE> target = FindMergedSetFile(paths_, fromIndex, reference);
  if (!target) return std::nullopt;
  return target->fileIndex;
}

std::string HelpSetFiles::TopicUrlOfSitemapLink(std::size_t fileIndex, const std::string& sitemapPath,
                                                std::string_view local) const {
  const ReferenceParts parts = SplitReferenceSuffix(local);
  if (parts.path.empty()) return {};
  std::optional<std::string> inner;
  // Tested before the scheme check: in "ms-its:other.chm::/page.htm" a colon precedes the slash,
  // so HasForeignScheme would turn the link away.
  if (const auto reference = ParseChmReference(parts.path)) {
    const auto target = IndexOfReference(fileIndex, platform::Utf8ToUtf16(parts.path));
    if (!target) return {};
    // Replaced only after the lookup, which resolves relative to the sitemap's own file; the URL
    // needs the target's index.
    fileIndex = *target;
    inner = NormalizeInnerPath(reference->innerPath);
  } else if (!HasForeignScheme(parts.path)) {
    inner = ResolveInnerPath(sitemapPath, parts.path);
  }
  // A foreign scheme leaves inner unset, which gives the empty string.
  return inner ? TopicUrl(fileIndex, *inner, parts.suffix) : std::string();
}

}  // namespace viewer

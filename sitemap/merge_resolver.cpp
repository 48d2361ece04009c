/*
 * Turns a raw merge value into a file path plus an inner sitemap path, and matches that path
 * against the files of a set. ResolveMergeValue strips the scheme, splits at "::" and probes the
 * disk; FindMergedSetFile feeds its result to FindSetFile to get an index. Nothing is kept between
 * calls, but the answer depends on which files exist at the time.
 */
#include "sitemap/merge_resolver.h"

#include <filesystem>

#include "platform/file_system.h"
#include "platform/wide_string.h"

namespace {

// Schemes under which help pages and merge values name a CHM file, longest first so
// that "ms-its:" is not read as "its:".
constexpr std::u16string_view kChmSchemes[] = {u"mk:@msitstore:", u"ms-its:", u"its:"};

std::u16string_view WithoutChmScheme(std::u16string_view value) {
  for (const std::u16string_view scheme : kChmSchemes) {
    if (platform::StartsWithNoCase(value, scheme)) return value.substr(scheme.size());
  }
  return value;
}

// A bare file name yields ".", so appending a separator still gives a relative path, not one at
// the root.
std::u16string FolderOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(platform::kPathSeparator);
  return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

std::u16string FileNameOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// «C:/help/x.chm» or «/x.chm»: a folder of the machine the help was written on,
// which says nothing about this one.
bool IsAbsoluteReference(std::u16string_view reference) {
  return (!reference.empty() && reference.front() == u'/') || (reference.size() > 1 && reference[1] == u':');
}

// «help/sub/../x.chm» as «help/x.chm», so that one file has one path in a set.
std::u16string Normal(const std::u16string& path) {
  return platform::PathFromNative(std::filesystem::path(platform::PathToNative(path)).lexically_normal().string());
}

// The path as found on disk, the exact spelling first.
std::optional<std::u16string> Existing(const std::u16string& path) {
  // Normalizing comes before the lookup, so a ".." after a folder that does not exist is cancelled
  // textually.
  const std::string native = platform::FindFileIgnoringCase(platform::PathToNative(Normal(path)));
  if (!platform::IsExistingFile(native)) return std::nullopt;
  return platform::PathFromNative(native);
}

std::u16string CleanSitemapPath(std::u16string_view text) {
  std::u16string path = platform::ToLower(platform::Trim(text));
  platform::ReplaceAll(path, u'\\', u'/');
  // Text that is blank after trimming stays empty and gets no "/", which keeps "names no sitemap"
  // distinguishable.
  if (!path.empty() && path.front() != u'/') path.insert(path.begin(), u'/');
  return path;
}

}  // namespace

std::optional<MERGE_TARGET> ResolveMergeValue(const std::u16string& mergingChmPath, std::u16string_view value) {
  const std::u16string trimmed = platform::Trim(value);
  // `rest` is a view into `trimmed`, which therefore has to stay a named local for as long as
  // `rest` is used.
  const std::u16string_view rest = WithoutChmScheme(trimmed);
  const std::size_t separator = rest.find(u"::");
  // Without "::" the separator is npos, and substr then takes the whole text as the file
  // reference.
  std::u16string reference = platform::Trim(rest.substr(0, separator));
  platform::ReplaceAll(reference, u'\\', u'/');
  const std::u16string name = platform::Trim(FileNameOf(reference));
  // Also reached by a reference ending in a slash, such as "sub/".
  if (name.empty()) return std::nullopt;
  MERGE_TARGET target;
  if (separator != std::u16string_view::npos) target.sitemapPath = CleanSitemapPath(rest.substr(separator + 2));
  const std::u16string folder = FolderOf(mergingChmPath) + platform::kPathSeparator;
  const std::u16string asWritten = IsAbsoluteReference(reference) ? folder + name : folder + reference;
  // For "Sub\Part.chm" merged from "/help/main.chm", "/help/Sub/Part.chm" is tried first, then
  // "/help/Part.chm"; if neither exists, the first is returned normalized.
  if (auto found = Existing(asWritten)) target.chmPath = std::move(*found);
  else if (auto inFolder = Existing(folder + name)) target.chmPath = std::move(*inFolder);
  else target.chmPath = Normal(asWritten);
  return target;
}

std::optional<std::size_t> FindSetFile(const std::vector<std::u16string>& setPaths, const std::u16string& chmPath) {
  for (std::size_t i = 0; i < setPaths.size(); ++i) {
    if (setPaths[i] == chmPath) return i;
  }
  // A separate second pass, so an earlier entry differing in case cannot win over a later exact
  // one.
  for (std::size_t i = 0; i < setPaths.size(); ++i) {
    if (platform::EqualsNoCase(setPaths[i], chmPath)) return i;
  }
  return std::nullopt;
}

std::optional<MERGED_SET_FILE> FindMergedSetFile(const std::vector<std::u16string>& setPaths,
                                                 std::size_t mergingIndex, std::u16string_view value) {
  if (mergingIndex >= setPaths.size()) return std::nullopt;
  const std::optional<MERGE_TARGET> target = ResolveMergeValue(setPaths[mergingIndex], value);
  if (!target) return std::nullopt;
  // A target missing on disk can still match here, since its path is filled in regardless.
  const std::optional<std::size_t> index = FindSetFile(setPaths, target->chmPath);
  if (!index) return std::nullopt;
  return MERGED_SET_FILE{*index, target->sitemapPath};
}

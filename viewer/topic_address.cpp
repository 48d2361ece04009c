/*
 * Converts links found in help pages to inner paths and viewer URLs, and request paths back to a
 * file index and a remainder. A link's "#" or "?" part has to be split off first, since path
 * resolution would take it as part of a file name. NormalizeInnerPath decides which paths are
 * acceptable, and ResolveInnerPath ends in it; TopicUrl only encodes and ParseTopicRequest only
 * splits, so neither checks the path. The functions share no state.
 */
#include "viewer/topic_address.h"

#include <vector>

#include "platform/wide_string.h"

namespace viewer {
namespace {

// Caps the index at 999999, so the digit loop in ParseTopicRequest cannot overflow.
constexpr std::size_t kMaxFileIndexDigits = 6;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    // Without the cast, UTF-8 bytes of 0x80 and above would be negative where char is signed, and
    // would count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The segments are views into `path`, which must outlive them. Empty ones are kept: "/a//b" gives
// "", "a", "", "b".
std::vector<std::string_view> SplitSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t begin = 0;
  // Runs one step past the last character so that the final segment is added as well.
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at == path.size() || IsSeparator(path[at])) {
      segments.push_back(path.substr(begin, at - begin));
      begin = at + 1;
    }
  }
  return segments;
}

// The CHM format keeps its own tables beside the pages, under names no help author
// can give a page.
bool IsFormatMetadata(std::string_view firstSegment) {
  return !firstSegment.empty() &&
         (firstSegment.front() == '#' || firstSegment.front() == '$' || firstSegment.front() == ':');
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void AppendPercentEncoded(std::string& url, char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  url += '%';
  // The high half comes first: 0xE9 gives 14 and 9, written "%E9".
  url += kHex[byte >> 4];
  url += kHex[byte & 0x0F];
}

// "%" is not in this set, so a suffix that is already encoded, such as "#a%20b", passes unchanged.
bool IsUnsafeInSuffix(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' || c == '\\';
}

// Keeps the trailing slash, so a relative reference can be appended directly: "/a/b.htm" gives
// "/a/".
std::string FolderOf(std::string_view innerPath) {
  const std::size_t slash = innerPath.rfind('/');
  return slash == std::string_view::npos ? std::string("/") : std::string(innerPath.substr(0, slash + 1));
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view WithoutChmScheme(std::string_view reference) {
  return reference.substr(ChmSchemeLength(reference));
}

bool EndsWithChm(std::string_view name) {
  // Longer than four characters, so a bare ".chm" is no file name.
  return name.size() > 4 && platform::EqualsNoCase(name.substr(name.size() - 4), ".chm");
}

// The schemes under which help pages name a page of another CHM file, longest
// first so that "ms-its:" is not read as "its:".
constexpr std::string_view kChmSchemes[] = {"mk:@msitstore:", "ms-its:", "its:"};

}  // namespace

// An empty `before` gives false, as does text made up of white space alone.
bool StartsUrlValue(std::string_view before) {
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!before.empty() && isSpace(before.back())) before.remove_suffix(1);
  if (before.empty()) return false;
  const char last = before.back();
  return last == '"' || last == '\'' || last == '=' || last == '(';
}

std::size_t ChmSchemeLength(std::string_view reference) {
  for (const std::string_view scheme : kChmSchemes) {
    if (reference.size() >= scheme.size() && platform::EqualsNoCase(reference.substr(0, scheme.size()), scheme)) {
      return scheme.size();
    }
  }
  return 0;
}

std::optional<std::string> NormalizeInnerPath(std::string_view path) {
  if (HasControlCharacter(path)) return std::nullopt;
  std::vector<std::string_view> kept;
  for (const std::string_view segment : SplitSegments(path)) {
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // Climbing above the root is refused, not clamped: "/a/../../b" fails at the second "..".
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  // Tested after the dots are resolved, so "/a/../#SYSTEM" is caught as well. Only the first
  // segment matters: "/a/#b" is accepted.
  if (kept.empty() || IsFormatMetadata(kept.front())) return std::nullopt;
  std::string normalized;
  for (const std::string_view segment : kept) {
    normalized += '/';
    normalized += segment;
  }
  return normalized;
}

std::optional<std::string> ResolveInnerPath(std::string_view basePath, std::string_view reference) {
  if (!reference.empty() && IsSeparator(reference.front())) return NormalizeInnerPath(reference);
  // From "/a/b.htm", "../c.htm" becomes "/a/../c.htm" and then "/c.htm".
  return NormalizeInnerPath(FolderOf(basePath) + std::string(reference));
}

std::optional<ChmReference> ParseChmReference(std::string_view reference) {
  const std::string_view rest = WithoutChmScheme(reference);
  const std::size_t separator = rest.find("::");
  if (separator == std::string_view::npos) return std::nullopt;
  // Drops any folders: "C:\help\other.chm" leaves "other.chm".
  std::string_view name = FileNameOf(rest.substr(0, separator));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (!EndsWithChm(name)) return std::nullopt;
  // The inner path is passed on as written, so it still needs normalising.
  return ChmReference{std::string(name), std::string(rest.substr(separator + 2))};
}

ReferenceParts SplitReferenceSuffix(std::string_view reference) {
  const std::size_t suffix = reference.find_first_of("#?");
  // Whichever mark comes first starts the suffix and stays in it: "a.htm#x?y" splits into "a.htm"
  // and "#x?y". The views point into `reference`.
  if (suffix == std::string_view::npos) return {reference, {}};
  return {reference.substr(0, suffix), reference.substr(suffix)};
}

std::string TopicUrl(std::size_t fileIndex, std::string_view innerPath, std::string_view suffix) {
  std::string url = std::string(kTopicPrefix) + std::to_string(fileIndex);
  if (innerPath.empty() || innerPath.front() != '/') url += '/';
  // The path must not be percent-encoded yet, because its "%" would become "%25". A "#" or "?" in
  // a file name is encoded too, so it cannot start a suffix: index 2 with "/a b#1.htm" and "#c"
  // gives "/topic/2/a%20b%231.htm#c".
  for (const char c : innerPath) {
    if (IsUnreserved(static_cast<unsigned char>(c)) || c == '/') url += c;
    else AppendPercentEncoded(url, c);
  }
  for (const char c : suffix) {
    if (IsUnsafeInSuffix(static_cast<unsigned char>(c))) AppendPercentEncoded(url, c);
    else url += c;
  }
  return url;
}

std::optional<TopicRequest> ParseTopicRequest(std::string_view requestPath) {
  if (requestPath.substr(0, kTopicPrefix.size()) != kTopicPrefix) return std::nullopt;
  const std::string_view tail = requestPath.substr(kTopicPrefix.size());
  const std::size_t slash = tail.find('/');
  // Without a slash the whole tail is the index, so "/topic/3" is accepted with an empty rest.
  const std::string_view digits = tail.substr(0, slash);
  if (digits.empty() || digits.size() > kMaxFileIndexDigits) return std::nullopt;
  TopicRequest request;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    request.fileIndex = request.fileIndex * 10 + static_cast<std::size_t>(c - '0');
  }
  // The slash itself is dropped: "/topic/3/a.htm" leaves "a.htm".
  if (slash != std::string_view::npos) request.rest = std::string(tail.substr(slash + 1));
  return request;
}

}  // namespace viewer

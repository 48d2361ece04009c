// Addresses of files inside the help set's CHM files, as the viewer's URLs carry
// them: "/topic/<file index>/<path inside the CHM file>".
//
// Paths inside a CHM file are kept as UTF-8 beginning with "/", the form a browser
// sends; the CHM file wrapper turns them into the file's own code page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

constexpr std::string_view kTopicPrefix = "/topic/";

// The canonical form of a path inside a CHM file: "\" read as "/", empty and "."
// segments dropped, ".." taking back one segment. Empty when the path would climb
// above the file's root, names the root itself, holds control characters, or
// names the format's own metadata ("#SYSTEM", "$FIftiMain", "::DataSpace"), which
// no help page links to.
std::optional<std::string> NormalizeInnerPath(std::string_view path);

// Whether the text just before a position ends where a URL would begin: after «="»,
// «='» or a bare «=» of an attribute, or after a CSS «url(», white space allowed in
// between. The page rewriters use it to tell links from other text.
bool StartsUrlValue(std::string_view before);

// A link written in the page at `basePath` (a normalised inner path): an absolute
// reference ("/x.htm") starts at the root, any other at the page's folder.
std::optional<std::string> ResolveInnerPath(std::string_view basePath, std::string_view reference);

// A reference into a named CHM file: "ms-its:other.chm::/page.htm",
// "mk:@MSITStore:C:\help\other.chm::/page.htm", "its:..." or plain
// "other.chm::/page.htm". `chmFileName` is the file name alone; which file of the
// set the reference names is the merge resolver's to say (HelpSetFiles::
// IndexOfReference), relative to the folder of the file it is written in;
// `innerPath` is what follows "::".
struct ChmReference {
  std::string chmFileName;
  std::string innerPath;
};
std::optional<ChmReference> ParseChmReference(std::string_view reference);

// How many bytes of `reference`'s start are a scheme that names a page of a CHM file
// ("mk:@MSITStore:", "ms-its:", "its:", any letter case); 0 when none is.
std::size_t ChmSchemeLength(std::string_view reference);

// Splits "page.htm#part" into "page.htm" and "#part" (also "?query" parts, which
// a CHM file cannot serve and a link keeps only for its page's scripts).
struct ReferenceParts {
  std::string_view path;
  std::string_view suffix;
};
ReferenceParts SplitReferenceSuffix(std::string_view reference);

// "/topic/<fileIndex>/<innerPath>" with every byte outside the unreserved set and
// "/" percent-encoded, followed by `suffix` (a "#part" or "?query" of a link) with
// spaces, quotes, angle brackets and non-ASCII bytes percent-encoded. `innerPath`
// is a normalised inner path.
std::string TopicUrl(std::size_t fileIndex, std::string_view innerPath, std::string_view suffix = {});

// A request path below kTopicPrefix split into its file index and the rest, which
// may still need NormalizeInnerPath or ParseChmReference. Empty when the index is
// not a plain decimal number.
struct TopicRequest {
  std::size_t fileIndex = 0;
  std::string rest;
};
std::optional<TopicRequest> ParseTopicRequest(std::string_view requestPath);

}  // namespace viewer

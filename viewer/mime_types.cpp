#include "viewer/mime_types.h"

#include "platform/wide_string.h"

namespace viewer {
namespace {

struct MimeType {
  std::string_view extension;
  std::string_view type;
};

// Pages carry no charset: they are in their CHM file's code page, which the page's
// own <meta> names, or which the browser guesses as it would for a local file.
constexpr MimeType kMimeTypes[] = {
    {".htm", "text/html"},        {".html", "text/html"},          {".css", "text/css"},
    {".js", "text/javascript"},   {".gif", "image/gif"},           {".png", "image/png"},
    {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},         {".bmp", "image/bmp"},
    {".ico", "image/x-icon"},     {".svg", "image/svg+xml"},       {".webp", "image/webp"},
    {".txt", "text/plain"},       {".xml", "application/xml"},     {".json", "application/json"},
    {".woff", "font/woff"},       {".woff2", "font/woff2"},        {".ttf", "font/ttf"},
    {".pdf", "application/pdf"},
};

std::string_view ExtensionOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

}  // namespace

std::string_view MimeTypeForPath(std::string_view innerPath) {
  const std::string_view extension = ExtensionOf(innerPath);
  for (const MimeType& mime : kMimeTypes) {
    if (platform::EqualsNoCase(extension, mime.extension)) return mime.type;
  }
  return "application/octet-stream";
}

bool IsHtmlPath(std::string_view innerPath) { return MimeTypeForPath(innerPath) == "text/html"; }

}  // namespace viewer

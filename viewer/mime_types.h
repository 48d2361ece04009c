// The Content-Type of a file served from inside a CHM file, by its extension.
#pragma once

#include <string_view>

namespace viewer {

// "application/octet-stream" for extensions a help file has no business with.
std::string_view MimeTypeForPath(std::string_view innerPath);

bool IsHtmlPath(std::string_view innerPath);

}  // namespace viewer

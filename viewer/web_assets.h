// The viewer page's own files (viewer/web/), compiled into the program so that
// an installed tool needs no data files beside it.
#pragma once

#include <optional>
#include <string_view>

namespace viewer {

struct WebAsset {
  std::string_view content;
  std::string_view mimeType;
};

// The file `name` of the web folder ("index.html", "viewer.js", ...).
std::optional<WebAsset> FindWebAsset(std::string_view name);

}  // namespace viewer

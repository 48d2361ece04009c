// Tells a user why a path cannot serve as a help file. The library itself only
// answers false; the tool looks closer to name the reason.
#pragma once

#include <optional>
#include <string>

namespace cli {

// Empty when the path names a CHM file that chmlib opens; otherwise the reason,
// for example "no such file" or "not a CHM file (no ITSF signature)".
std::optional<std::string> DiagnoseChmFile(const std::string& path);

}  // namespace cli

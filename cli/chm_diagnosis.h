// Tells a user why a path cannot serve as a help file. The library itself only
// answers false; the tool looks closer to name the reason.
#pragma once

#include <optional>
#include <string>

class CHMFile;

namespace cli {

// The reason given for a CHM file that opens but cannot be searched.
inline constexpr const char* kNoFullTextIndex = "no full-text index";

// Empty when the path names a CHM file that chmlib opens; otherwise the reason,
// for example "no such file" or "not a CHM file (no ITSF signature)".
std::optional<std::string> DiagnoseChmFile(const std::string& path);

// Whether an open file holds "/$FIftiMain"; without it a search of the file finds
// nothing, however the query is put.
bool HasFullTextIndex(const CHMFile& file);

}  // namespace cli

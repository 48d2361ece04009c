// Why a path cannot serve as a help file, in words a user can act on. Opening a
// file only answers false; a host that has to explain a failure asks here
// afterwards, so that a usable file is not examined a second time on the way in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CHMFile;

// The reason given for a CHM file that opens but cannot be searched.
inline constexpr const char* kNoFullTextIndex = "no full-text index";

// The name test every CHM path passes before it is opened: the file name's last
// "." on is ".chm", in any letter case.
bool HasChmFileName(std::u16string_view path);

// Empty when `nativePath` names a CHM file that opens as the library opens it;
// otherwise the reason, for example "no such file" or "not a CHM file (no ITSF
// signature)". The checks run from the cheapest to the costliest, the first that
// fails giving the reason.
std::optional<std::string> DiagnoseChmFile(const std::string& nativePath);

// Whether an open file holds a full-text index; without one a search of the file
// finds nothing, however the query is put.
bool HasFullTextIndex(const CHMFile& file);

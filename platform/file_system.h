// File-system services. Paths are UTF-8 on Linux; the rest of the library keeps
// them as wide strings and converts at this boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

constexpr char16_t kPathSeparator = u'/';

std::string PathToNative(const std::u16string& path);
std::u16string PathFromNative(const std::string& path);

// True when the path names an existing regular file (symbolic links followed).
bool IsExistingFile(const std::string& path);

std::optional<uint64_t> FileSize(const std::string& path);

// Help sets written on Windows name their files in any letter case. When `path`
// does not exist as written, each of its components that is missing is looked up
// case-insensitively (A-Z) in its folder; the path of the file found is returned.
// When no such file exists, `path` comes back unchanged.
std::string FindFileIgnoringCase(const std::string& path);

// Folder of the running program's executable, with a trailing separator; empty
// when it cannot be found.
std::string ExecutableFolder();

}  // namespace platform

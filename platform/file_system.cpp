/*
 * Converts paths between UTF-16 and UTF-8 and looks up files through POSIX calls. The
 * case-insensitive search splits a path at its slashes and rebuilds it from left to right,
 * scanning a folder only for a component that does not exist as written. Failures come back as
 * false, an empty optional, an empty string or the unchanged path.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/wide_string.h"

namespace platform {

std::string PathToNative(const std::u16string& path) { return Utf16ToUtf8(path); }

std::u16string PathFromNative(const std::string& path) { return Utf8ToUtf16(path); }

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(info.st_size);
}

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` ignoring A-Z case; prefers the
// first in directory order when several match.
std::optional<std::string> FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    if (EqualsNoCase(std::string_view(entry->d_name), name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Keeps empty parts, so joining them with slashes gives the path back: "/a//b" becomes "", "a",
// "", "b", and a trailing slash adds a last empty part.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  const std::vector<std::string> parts = SplitComponents(path);
  std::string current;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string next = (i == 0) ? part : current + "/" + part;
    if (part.empty() || part == "." || part == ".." || Exists(next)) {
      current = next;
      continue;
    }
    // An empty `current` after the first part means a leading slash: for "/Docs/x", part 0 leaves
    // it empty, so "Docs" is looked up in "/".
    const std::optional<std::string> match = FindEntryIgnoringCase(i == 0 ? "." : (current.empty() ? "/" : current), part);
    if (!match) return path;
    current = (i == 0) ? *match : current + "/" + *match;
  }
  // Empty, "." and ".." parts were added unchecked: "A.chm/" can become "a.chm/", which fails here
  // when a.chm is a regular file.
  return Exists(current) ? current : path;
}

std::string ExecutableFolder() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  // readlink adds no terminating NUL; only its return value tells where the path ends.
  buffer.resize(static_cast<size_t>(length));
  const size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  return buffer.substr(0, slash + 1);
}

}  // namespace platform

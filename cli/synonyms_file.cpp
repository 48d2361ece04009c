#include "cli/synonyms_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "api/chmsearch_impl.h"
#include "cli/commands.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "query/syn_stop_handler.h"

namespace cli {
namespace {

// Without the UTF-8 mark a list is read as UTF-16, as lists saved by Windows
// tools are; an editor's plain UTF-8 file then reads as nonsense.
bool StartsWithByteOrderMark(const std::string& path) {
  char start[3] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(start, sizeof start);
  const bool utf8 = in.gcount() == 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0;
  const bool utf16 = in.gcount() >= 2 && std::memcmp(start, "\xFF\xFE", 2) == 0;
  return utf8 || utf16;
}

}  // namespace

// The library's own choice, so that the tool reads the list every host reads.
std::string DefaultSynonymsPath() { return platform::PathToNative(CCHMSearchImpl::GetSynonymsPath()); }

std::optional<std::string> DiagnoseSynonymsFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return "no such file";
    return std::string("cannot be examined: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "is a directory, not a synonym list";
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  if (!std::ifstream(path)) return std::string("cannot be read: ") + std::strerror(errno);
  if (info.st_size == 0) return "the file is empty";
  // The language passed here is replaced by the one the list names.
  CSynStopHandler list;
  if (list.Load(0, path)) return std::nullopt;
  const CSynStopHandler::LoadFailure failure = list.GetLoadFailure();
  std::string reason = std::string("not a synonym list: ") + CSynStopHandler::DescribeLoadFailure(failure);
  const bool markersMissing = failure == CSynStopHandler::LoadFailure::kNoListStart ||
                              failure == CSynStopHandler::LoadFailure::kNoListEnd;
  if (markersMissing && !StartsWithByteOrderMark(path)) reason += "; a UTF-8 list must begin with a byte-order mark";
  return reason;
}

bool ChooseSynonymsFile(const std::string& requested, std::string& path) {
  if (requested.empty()) {
    path = DefaultSynonymsPath();
    return true;
  }
  if (const auto reason = DiagnoseSynonymsFile(requested)) {
    std::cerr << "chmsearch: " << requested << ": " << *reason << "\n";
    return false;
  }
  path = AbsolutePath(requested);
  return true;
}

}  // namespace cli

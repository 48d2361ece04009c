/*
 * Tests a path in stages, from its name through its kind, size and first bytes to its container,
 * and returns the first reason that applies. Opening it as a CHM file comes last, so an empty
 * result means that every earlier check passed too. The index test works on a file that is already
 * open and shares no state with the rest.
 */
#include "cli/chm_diagnosis.h"

#include <chm_lib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "chm/chm_container_check.h"
#include "chmfile.h"
#include "engine/chm_parser.h"
#include "platform/file_identity.h"
#include "platform/wide_string.h"

namespace cli {
std::optional<std::string> DiagnoseChmFile(const std::string& path) {
  if (!CHMParser::HasChmExtension(platform::Utf8ToUtf16(path))) return "the file name does not end in \".chm\"";
  struct stat info {};
  // stat follows symbolic links, so a link is judged by its target.
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return "no such file";
    return std::string("cannot be examined: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "is a directory, not a CHM file";
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("cannot be read: ") + std::strerror(errno);
  if (info.st_size == 0) return "the file is empty";
  char signature[4] = {};
  in.read(signature, sizeof signature);
  // A file of one to three bytes gives a short read, which gcount catches before the bytes are
  // compared.
  if (in.gcount() < 4 || std::memcmp(signature, "ITSF", 4) != 0) {
    return "not a CHM file (no ITSF signature)";
  }
  if (const auto damage = FindChmContainerDamage(path)) return "damaged CHM file: " + *damage;
  // Opened as the library opens it, so that chmlib reads the very file just checked.
  if (!platform::CanReopenOpenFiles()) return "cannot be opened safely: /proc is not mounted";
  CHMFile file;
  if (!file.Open(platform::Utf8ToUtf16(path))) return "damaged or truncated CHM file (it cannot be opened)";
  return std::nullopt;
}

bool HasFullTextIndex(const CHMFile& file) {
  chmUnitInfo index{};
  return file.ResolveObject(std::string("/$FIftiMain"), index);
}

}  // namespace cli

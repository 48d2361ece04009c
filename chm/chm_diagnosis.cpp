/*
 * Finds the first reason a path cannot serve as a help file, going from its name through its kind,
 * signature and container to a trial open. Later steps lean on earlier ones: bytes are read only
 * from what stat called a regular file, and chmlib gets only a file without reported damage. A
 * separate lookup asks an already open file for its full-text index.
 */
#include "chm/chm_diagnosis.h"

#include <chm_lib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "chm/bounded_file_reader.h"
#include "chm/chm_container_check.h"
#include "chmfile.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"

namespace {

// What the path names, before a byte of it is read.
std::optional<std::string> DiagnoseFileKind(const std::string& nativePath) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file passes and a dangling one gives "no
  // such file".
  if (stat(nativePath.c_str(), &info) != 0) {
    if (errno == ENOENT) return "no such file";
    return std::string("cannot be examined: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "is a directory, not a CHM file";
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  return std::nullopt;
}

// Whether the bytes are a CHM container at all: every one begins with "ITSF".
std::optional<std::string> DiagnoseSignature(const std::string& nativePath) {
  BoundedFileReader file;
  if (!file.Open(nativePath)) return std::string("cannot be read: ") + std::strerror(errno);
  if (file.Size() == 0) return "the file is empty";
  // A file of one to three bytes also ends up here as lacking the signature.
  const std::optional<std::string> signature = file.Read(0, 4);
  if (!signature || *signature != "ITSF") return "not a CHM file (no ITSF signature)";
  return std::nullopt;
}

}  // namespace

bool HasChmFileName(std::u16string_view path) {
  const size_t slash = path.rfind(platform::kPathSeparator);
  const size_t dot = path.rfind(u'.');
  // A dot in a directory name must not count: in "/docs.chm/readme" the last dot, at 5, precedes
  // the last slash, at 9.
  const bool dotInName = dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
  return dotInName && platform::EqualsNoCase(path.substr(dot), u".chm");
}

std::optional<std::string> DiagnoseChmFile(const std::string& nativePath) {
  const std::u16string path = platform::PathFromNative(nativePath);
  if (!HasChmFileName(path)) return "the file name does not end in \".chm\"";
  if (auto reason = DiagnoseFileKind(nativePath)) return reason;
  if (auto reason = DiagnoseSignature(nativePath)) return reason;
  // No damage is also the answer for headers chm_open refuses by itself, so the open below is
  // still needed.
  if (const auto damage = FindChmContainerDamage(nativePath)) return "damaged CHM file: " + *damage;
  // Opened as the library opens it, so that chmlib reads the very file just checked.
  if (!platform::CanReopenOpenFiles()) return "cannot be opened safely: /proc is not mounted";
  CHMFile file;
  if (!file.Open(path)) return "damaged or truncated CHM file (it cannot be opened)";
  return std::nullopt;
}

bool HasFullTextIndex(const CHMFile& file) {
  chmUnitInfo index{};
  return file.ResolveObject(std::string(kFullTextIndexPath), index);
}

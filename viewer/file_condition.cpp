/*
 * Judges a help file by successively deeper checks: its status, a trial open for reading, then the
 * CHM container itself. The first check that fails decides the condition, which the remaining
 * functions turn into wording and a decision whether to search.
 */
#include "viewer/file_condition.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "chmfile.h"
#include "platform/file_system.h"

namespace viewer {

FileCondition CheckHelpFile(const std::u16string& chmPath, CheckedContainers* checked) {
  const std::string native = platform::PathToNative(chmPath);
  struct stat status {};
  if (::stat(native.c_str(), &status) != 0) {
    // ENOTDIR counts as missing because a folder in the path is no longer a folder. After other
    // errors, such as a folder without search permission, the file may still exist.
    return errno == ENOENT || errno == ENOTDIR ? FileCondition::kMissing : FileCondition::kUnreadable;
  }
  if (!S_ISREG(status.st_mode)) return FileCondition::kUnreadable;
  // Non-blocking, so that a FIFO swapped in after the status call cannot hang here.
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Without this trial open, a file lacking read permission would fail in CHMFile below and be
  // reported as damaged.
  if (fd < 0) return FileCondition::kUnreadable;
  ::close(fd);
  CHMFile file;
  if (!file.Open(chmPath, checked)) return FileCondition::kDamaged;
  return file.GetContainerFacts().IsCutShort() ? FileCondition::kCutShort : FileCondition::kReadable;
}

std::string_view ConditionName(FileCondition condition) {
  switch (condition) {
    case FileCondition::kReadable: return "readable";
    case FileCondition::kMissing: return "missing";
    case FileCondition::kUnreadable: return "unreadable";
    case FileCondition::kDamaged:
    case FileCondition::kCutShort: return "damaged";
  }
  // Reached only by a value outside the enumeration.
  return "damaged";
}

std::string_view ConditionReason(FileCondition condition) {
  switch (condition) {
    case FileCondition::kReadable: return "the file can be read";
    case FileCondition::kMissing: return "the file is missing";
    case FileCondition::kUnreadable: return "the file cannot be read (no permission, or not a regular file)";
    case FileCondition::kDamaged: return "the file is damaged or is not a CHM file";
    case FileCondition::kCutShort: return "the file is cut short or damaged (its records reach past its end)";
  }
  return "the file cannot be read";
}

bool IsSearched(FileCondition condition) {
  return condition == FileCondition::kReadable || condition == FileCondition::kCutShort;
}

}  // namespace viewer

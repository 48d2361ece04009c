// Whether a file of the served set can be read now. Files may go away while the
// viewer runs (deleted, made unreadable, overwritten with something broken), and
// the viewer then says which file and why instead of answering a bare "not found".
#pragma once

#include <string>
#include <string_view>

class CheckedContainers;

namespace viewer {

enum class FileCondition {
  kReadable,
  kMissing,
  kUnreadable,
  kDamaged,
  // Opens, but its own records reach past its end: cut short, or a length in it is
  // damaged. What can be read of it is still searched and served.
  kCutShort,
};

// Checks the file as it is now; a file that passed the container check before and
// has not changed is not checked again. The caller holds the access lock.
FileCondition CheckHelpFile(const std::u16string& chmPath, CheckedContainers* checked);

// "readable", "missing", "unreadable", "damaged" (kCutShort too): the names the
// page is sent.
std::string_view ConditionName(FileCondition condition);
// The reason in words, for pages: "the file is missing", ...
std::string_view ConditionReason(FileCondition condition);
// Whether the file's topics are searched in this condition.
bool IsSearched(FileCondition condition);

}  // namespace viewer

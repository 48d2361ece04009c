// What the tool tells a user about the files of a help set beyond its results:
// merge entries that were passed over, and member files a search cannot use.
#pragma once

#include <string>
#include <vector>

class CHMParser;

namespace cli {

// One CHM file of the search set as a search would find it.
struct HelpSetMember {
  std::string chmPath;  // as messages show it: merged names come from the help file (PrintableText)
  bool opens = false;
  bool hasIndex = false;  // meaningful only when the file opens
};

// The files of the engine's search set as discovery found them; nothing is opened
// again.
std::vector<HelpSetMember> ExamineHelpSet(const CHMParser& engine);

// A warning on standard error for each merge entry that names a missing file, a
// file that is not a CHM file, or a cycle.
void WarnAboutMergeNotes(const CHMParser& engine);

// A warning for each member that cannot be opened or has no full-text index.
void WarnAboutUnsearchableMembers(const std::vector<HelpSetMember>& members);

// False, with "chmsearch: <file>: <reason>" for every member, when no member can
// be searched; otherwise true, with a warning for each member that cannot.
bool CheckSearchable(const std::vector<HelpSetMember>& members);

}  // namespace cli

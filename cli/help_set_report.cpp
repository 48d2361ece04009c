/*
 * Turns what the engine learned while discovering a help set into messages on standard error.
 * ExamineHelpSet reduces the engine's search set to plain member records, and the functions that
 * judge or warn about members work from those records alone. Merge notes take a separate path,
 * straight from the engine to one warning line per reportable note.
 */
#include "cli/help_set_report.h"

#include <algorithm>
#include <iostream>

#include "chm/chm_diagnosis.h"
#include "cli/text_layout.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

bool IsSearchable(const HelpSetMember& member) { return member.opens && member.hasIndex; }

// Meant for members that fail IsSearchable: one that opens can then only be lacking an index, so
// `opens` alone decides the reason.
std::string ReasonOf(const HelpSetMember& member) {
  return member.opens ? kNoFullTextIndex : "cannot be opened as a CHM file";
}

// A file without a built-in index is searched through one of our own, built from
// its pages, unless the built-in one is asked for.
HelpSetMember MemberOf(const CHMParser::SEARCHSETINFO& element, IndexMode mode) {
  // A file that opens but has no built-in index counts as indexed under kAuto or kOwn, and as
  // unindexed under kBuiltIn. Without this, a search would reject files it could index itself.
  const bool ownPossible = mode != IndexMode::kBuiltIn;
  return {.chmPath = PrintableText(element.chmPath),
          .opens = element.opened,
          .hasIndex = element.opened && (element.hasFullTextIndex || ownPossible)};
}

void WarnAboutMergeNote(const CHMParser::MergeNote& note) {
  const std::string merging = PrintableText(note.mergingFile);
  const std::string merged = PrintableText(note.mergedPath);
  switch (note.kind) {
    case CHMParser::MergeNote::Kind::kMissingFile:
      std::cerr << "chmsearch: warning: " << merging << " merges " << merged << ", which does not exist; skipped\n";
      break;
    case CHMParser::MergeNote::Kind::kNotChmFile:
      std::cerr << "chmsearch: warning: " << merging << " merges " << merged
                << ", which is not a .chm file; skipped\n";
      break;
    case CHMParser::MergeNote::Kind::kCycle:
      std::cerr << "chmsearch: warning: " << merging << " merges " << merged
                << ", which merges it in turn (a cycle); each file is searched once\n";
      break;
    case CHMParser::MergeNote::Kind::kAlreadyInSet:
      // Listed without a message so that the switch covers this kind on purpose.
      break;  // several tables of contents naming one file is ordinary
  }
}

}  // namespace

std::vector<HelpSetMember> ExamineHelpSet(const CHMParser& engine) {
  std::vector<HelpSetMember> members;
  for (const CHMParser::SEARCHSETINFO& element : engine.GetSearchSet()) {
    members.push_back(MemberOf(element, engine.GetIndexMode()));
  }
  return members;
}

void WarnAboutMergeNotes(const CHMParser& engine) {
  for (const CHMParser::MergeNote& note : engine.GetMergeNotes()) WarnAboutMergeNote(note);
}

void WarnAboutUnsearchableMembers(const std::vector<HelpSetMember>& members) {
  for (const HelpSetMember& member : members) {
    if (IsSearchable(member)) continue;
    std::cerr << "chmsearch: warning: " << member.chmPath << ": " << ReasonOf(member)
              << "; its topics are not searched\n";
  }
}

// One searchable member is enough to go on, and the others then get warnings. With none, the same
// reasons are printed as errors, without the "warning:" wording. An empty list also returns false,
// but prints nothing.
bool CheckSearchable(const std::vector<HelpSetMember>& members) {
  if (std::any_of(members.begin(), members.end(), IsSearchable)) {
    WarnAboutUnsearchableMembers(members);
    return true;
  }
  for (const HelpSetMember& member : members) {
    std::cerr << "chmsearch: " << member.chmPath << ": " << ReasonOf(member) << "\n";
  }
  return false;
}

}  // namespace cli

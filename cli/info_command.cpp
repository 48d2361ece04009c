// `chmsearch info`: the help set a CHM file belongs to.
#include <cstdio>
#include <optional>
#include <vector>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/cut_short_warning.h"
#include "cli/help_set_report.h"
#include "cli/json_text.h"
#include "cli/text_layout.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "search_flags.h"

namespace cli {
namespace {

using platform::Utf16ToUtf8;

// `digits` is a minimum width, padded with zeros: 1033 with 4 digits gives "0x0409", while a
// larger value simply takes more places. The buffer holds the prefix, the eight digits a 32-bit
// value can need and the terminator.
std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
  return buffer;
}

// Names follow the order of kSearchFlagNames, not the order of the bits. Bits without an entry
// there are left out, and 0 gives an empty string.
std::string FlagNames(uint32_t flags) {
  std::string names;
  for (const SearchFlagName& flag : kSearchFlagNames) {
    if ((flags & flag.bit) == 0) continue;
    if (!names.empty()) names += ", ";
    names += flag.label;
  }
  return names;
}

// The index each file of the set is searched through, and why.
std::vector<std::optional<IndexChoice>> IndexChoices(CHMParser& engine) {
  std::vector<std::optional<IndexChoice>> choices;
  for (const CHMParser::SEARCHSETINFO& element : engine.GetSearchSet()) {
    // A file that did not open still gets an empty entry, which keeps choices[i] in step with
    // element i of the search set. Both printers index the two side by side.
    choices.push_back(element.opened ? engine.ChooseIndexOf(element.chmPath) : std::nullopt);
  }
  return choices;
}

// The ordered JSON type keeps keys in the order they are assigned here, so moving a line changes
// the output. Strings are passed on as converted UTF-8, without the PrintableText step the text
// form uses.
void PrintJson(const CHM_INFO& info, CHMParser& engine) {
  nlohmann::ordered_json out;
  out["chmPath"] = Utf16ToUtf8(info.chmPath);
  out["folder"] = Utf16ToUtf8(info.folder);
  out["title"] = Utf16ToUtf8(info.title);
  out["defaultTopicUrl"] = Utf16ToUtf8(info.defaultTopicUrl);
  out["lcid"] = info.lcid;
  out["supportedFlags"] = info.supportedFlags;
  out["searchSet"] = nlohmann::ordered_json::array();
  const std::vector<std::optional<IndexChoice>> choices = IndexChoices(engine);
  const auto& set = engine.GetSearchSet();
  for (size_t i = 0; i < set.size(); ++i) {
    nlohmann::ordered_json entry = {{"chmPath", Utf16ToUtf8(set[i].chmPath)},
                                    {"contentsPath", Utf16ToUtf8(set[i].contentsPath)}};
    // For a file that did not open, both index keys are absent rather than null, so readers of the
    // output must test for them.
    if (choices[i]) {
      entry["fullTextIndex"] = IndexName(*choices[i]);
      entry["fullTextIndexNote"] = choices[i]->note;
    }
    out["searchSet"].push_back(std::move(entry));
  }
  std::cout << JsonText(out) << "\n";
}

// Labels are padded by hand to a common column, so a longer label means realigning them all. Text
// from the help file goes through PrintableText before it reaches the terminal.
void PrintText(const CHM_INFO& info, CHMParser& engine) {
  std::cout << "Root file:       " << PrintableText(info.chmPath) << "\n"
            << "Folder:          " << PrintableText(info.folder) << "\n"
            << "Title:           " << PrintableText(info.title) << "\n"
            << "Default topic:   " << PrintableText(info.defaultTopicUrl) << "\n"
            << "LCID:            " << info.lcid << " (" << Hex(info.lcid, 4) << ")\n"
            << "Supported flags: " << Hex(info.supportedFlags, 2) << " ("
            << FlagNames(info.supportedFlags) << ")\n";
  const auto& set = engine.GetSearchSet();
  const std::vector<std::optional<IndexChoice>> choices = IndexChoices(engine);
  std::cout << "Search set:      " << set.size() << (set.size() == 1 ? " file" : " files") << "\n";
  for (size_t i = 0; i < set.size(); ++i) {
    std::cout << "  " << (i + 1) << ". " << PrintableText(set[i].chmPath);
    // The contents path and the index note are optional parts of the line; a file with neither
    // shows just its number and path.
    if (!set[i].contentsPath.empty()) std::cout << "  (contents " << PrintableText(set[i].contentsPath) << ")";
    if (choices[i]) std::cout << "  [" << IndexName(*choices[i]) << " index: " << choices[i]->note << "]";
    std::cout << "\n";
  }
}

}  // namespace

// Only a failure to open the set changes the exit status. Warnings go to standard error before the
// report, which leaves standard output clean for JSON readers.
int RunInfo(const InfoOptions& options) {
  CHMParser engine;
  if (!OpenHelpSet(AbsolutePath(options.chmPath), engine)) return kExitUnusable;
  const CHM_INFO info = engine.GetChmInfo();
  WarnAboutMergeNotes(engine);
  WarnAboutCutShortFiles(engine);
  // Warns without judging the set as CheckSearchable would, so a set in which no file can be
  // searched is still described and the command succeeds.
  WarnAboutUnsearchableMembers(ExamineHelpSet(engine));
  if (options.format == OutputFormat::kJson) PrintJson(info, engine);
  else PrintText(info, engine);
  return kExitSuccess;
}

// Reads the title without building a search set, so merged files are not reported on. `info`
// carries the path in and the title out, which is why chmPath must be set before ReadChmTitle is
// called.
int RunTitle(const TitleOptions& options) {
  const std::string path = AbsolutePath(options.chmPath);
  CHMParser engine;
  CHMTitleInformation info;
  info.chmPath = platform::Utf8ToUtf16(path);
  // A reason is looked for only when the file cannot be read.
  if (!engine.ReadChmTitle(info)) {
    ReportUnopenable(path);
    return kExitUnusable;
  }
  // Has to follow the read, since the engine's list of cut-short files then covers the file whose
  // title was read.
  WarnAboutCutShortFiles(engine);
  std::cout << PrintableText(info.title) << "\n";
  return kExitSuccess;
}

}  // namespace cli

// `chmsearch info`: the help set a CHM file belongs to.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "api/chmsearch_impl.h"
#include "chmfile.h"
#include "cli/commands.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

using platform::Utf16ToUtf8;

std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
  return buffer;
}

std::string FlagNames(uint32_t flags) {
  std::string names;
  const auto add = [&](uint32_t bit, const char* name) {
    if ((flags & bit) == 0) return;
    if (!names.empty()) names += ", ";
    names += name;
  };
  add(SEARCH_PREFIX_MATCH, "prefix");
  add(SEARCH_TITLES_ONLY, "titles-only");
  add(SEARCH_STEMMING, "stemming");
  add(SEARCH_SYNONYMS, "synonyms");
  add(SEARCH_STOP_WORDS, "stop-words");
  return names;
}

void ReportMergeNotes(const CHMParser& engine) {
  for (const CHMParser::MergeNote& note : engine.GetMergeNotes()) {
    const std::string merging = Utf16ToUtf8(note.mergingFile);
    const std::string merged = Utf16ToUtf8(note.mergedPath);
    switch (note.kind) {
      case CHMParser::MergeNote::Kind::kMissingFile:
        std::cerr << "chmsearch: warning: " << merging << " merges " << merged
                  << ", which does not exist; skipped\n";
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
        break;  // several tables of contents naming one file is ordinary
    }
  }
}

void ReportUnopenableMembers(CHMParser& engine) {
  for (const CHMParser::SEARCHSETINFO& element : engine.GetSearchSet()) {
    CHMFile file;
    engine.LockChmAccess();
    const bool opened = file.Open(element.chmPath);
    file.Close();
    engine.UnlockChmAccess();
    if (!opened) {
      std::cerr << "chmsearch: warning: " << Utf16ToUtf8(element.chmPath)
                << " cannot be opened as a CHM file; its topics are not searched\n";
    }
  }
}

void PrintJson(const CHM_INFO& info, const CHMParser& engine) {
  nlohmann::ordered_json out;
  out["chmPath"] = Utf16ToUtf8(info.chmPath);
  out["folder"] = Utf16ToUtf8(info.folder);
  out["title"] = Utf16ToUtf8(info.title);
  out["defaultTopicUrl"] = Utf16ToUtf8(info.defaultTopicUrl);
  out["lcid"] = info.lcid;
  out["supportedFlags"] = info.supportedFlags;
  out["searchSet"] = nlohmann::ordered_json::array();
  for (const CHMParser::SEARCHSETINFO& element : engine.GetSearchSet()) {
    out["searchSet"].push_back(
        {{"chmPath", Utf16ToUtf8(element.chmPath)}, {"contentsPath", Utf16ToUtf8(element.contentsPath)}});
  }
  std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void PrintText(const CHM_INFO& info, const CHMParser& engine) {
  std::cout << "Root file:       " << Utf16ToUtf8(info.chmPath) << "\n"
            << "Folder:          " << Utf16ToUtf8(info.folder) << "\n"
            << "Title:           " << Utf16ToUtf8(info.title) << "\n"
            << "Default topic:   " << Utf16ToUtf8(info.defaultTopicUrl) << "\n"
            << "LCID:            " << info.lcid << " (" << Hex(info.lcid, 4) << ")\n"
            << "Supported flags: " << Hex(info.supportedFlags, 2) << " ("
            << FlagNames(info.supportedFlags) << ")\n";
  const auto& set = engine.GetSearchSet();
  std::cout << "Search set:      " << set.size() << (set.size() == 1 ? " file" : " files") << "\n";
  for (size_t i = 0; i < set.size(); ++i) {
    std::cout << "  " << (i + 1) << ". " << Utf16ToUtf8(set[i].chmPath);
    if (!set[i].contentsPath.empty()) std::cout << "  (contents " << Utf16ToUtf8(set[i].contentsPath) << ")";
    std::cout << "\n";
  }
}

}  // namespace

int RunInfo(const InfoOptions& options) {
  CCHMSearchImpl search;
  CHMParser& engine = search.Engine();
  if (!OpenHelpSet(AbsolutePath(options.chmPath), engine)) return kExitUnusable;
  const CHM_INFO info = engine.GetChmInfo();
  ReportMergeNotes(engine);
  ReportUnopenableMembers(engine);
  if (options.json) PrintJson(info, engine);
  else PrintText(info, engine);
  return kExitSuccess;
}

int RunTitle(const TitleOptions& options) {
  const std::string path = AbsolutePath(options.chmPath);
  if (CheckUsable(path) != kExitSuccess) return kExitUnusable;
  CCHMSearchImpl search;
  CHMTitleInformation info;
  info.chmPath = platform::Utf8ToUtf16(path);
  search.Engine().GetChmTitle(info);
  std::cout << Utf16ToUtf8(info.title) << "\n";
  return kExitSuccess;
}

}  // namespace cli

// `chmsearch lookup`: one keyword looked up in one CHM file's full-text index.
#include "cli/lookup_command.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "api/chmsearch.h"
#include "chmfile.h"
#include "cli/commands.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "ranking/topic_info_arr.h"

namespace cli {
namespace {

using platform::Utf16ToUtf8;

// The keyword as the search prepares one: lower-cased (A-Z) as the query parser
// does, folded for the file's language, trimmed.
std::u16string PrepareKeyword(const std::string& word, uint32_t lcid) {
  const CCharFolder folder(lcid);
  return platform::Trim(folder.Fold(platform::Trim(platform::ToLower(platform::Utf8ToUtf16(word)))));
}

uint32_t SearchFlags(const LookupOptions& options) {
  uint32_t flags = 0;
  if (options.prefix) flags |= SEARCH_PREFIX_MATCH;
  if (options.titlesOnly) flags |= SEARCH_TITLES_ONLY;
  if (options.stem) flags |= SEARCH_STEMMING;
  return flags;
}

// A lookup fills the occurrences of one keyword record, the first and only one.
const KEYWORD_OCC_INFO& Occurrence(const CSRTopicInfo& topic) { return topic.occurrences.front(); }

void PrintJson(const CSRTopicInfoArr& topics) {
  nlohmann::ordered_json out;
  out["topics"] = nlohmann::ordered_json::array();
  for (const CSRTopicInfo& topic : topics.Topics()) {
    out["topics"].push_back({{"path", Utf16ToUtf8(topic.path)},
                             {"title", Utf16ToUtf8(topic.title)},
                             {"count", Occurrence(topic).count},
                             {"positions", Occurrence(topic).positions}});
  }
  std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// One line per topic, tab-separated so that scripts can cut fields.
void PrintText(const CSRTopicInfoArr& topics) {
  for (const CSRTopicInfo& topic : topics.Topics()) {
    std::cout << Utf16ToUtf8(topic.path) << "\t" << Utf16ToUtf8(topic.title) << "\t" << Occurrence(topic).count
              << "\t";
    const char* separator = "";
    for (const uint16_t position : Occurrence(topic).positions) {
      std::cout << separator << position;
      separator = " ";
    }
    std::cout << "\n";
  }
}

}  // namespace

int RunLookup(const LookupOptions& options) {
  const std::string path = AbsolutePath(options.chmPath);
  CHMFile file;
  if (!CHMParser::HasChmExtension(platform::Utf8ToUtf16(path)) || !file.Open(platform::Utf8ToUtf16(path))) {
    ReportUnopenable(path);
    return kExitUnusable;
  }
  const std::u16string keyword = PrepareKeyword(options.word, file.GetLcid());
  if (keyword.empty()) {
    std::cerr << "chmsearch: lookup: the word is empty\n";
    return kExitUnusable;
  }
  chmUnitInfo index{};
  if (!file.ResolveObject(std::string("/$FIftiMain"), index)) {
    std::cerr << "chmsearch: " << path << ": has no full-text index\n";
    return kExitUnusable;
  }
  CSRTopicInfoArr topics;
  file.SearchIndex(keyword, topics, 0, 1, SearchFlags(options));
  file.Close();

  if (options.json) PrintJson(topics);
  else PrintText(topics);
  return topics.GetCount() > 0 ? kExitSuccess : kExitNothingFound;
}

}  // namespace cli

// `chmsearch lookup`: one keyword looked up in one CHM file's full-text index.
#include "cli/lookup_command.h"

#include <iostream>

#include "api/chmsearch.h"
#include "chmfile.h"
#include "cli/chm_diagnosis.h"
#include "cli/commands.h"
#include "cli/cut_short_warning.h"
#include "cli/lookup_output.h"
#include "engine/chm_access_guard.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "ranking/topic_info_arr.h"

namespace cli {
namespace {

// The keyword as the search prepares one: lower-cased (A-Z) as the query parser
// does, folded for the file's language, trimmed.
std::u16string PrepareKeyword(const std::string& word, uint32_t lcid) {
  const CCharFolder folder(lcid);
  return platform::Trim(folder.Fold(platform::Trim(platform::ToLower(platform::Utf8ToUtf16(word)))));
}

}  // namespace

int RunLookup(const LookupOptions& options) {
  const std::string path = AbsolutePath(options.chmPath);
  // The file is read under the per-user access lock, as the library reads it.
  CHMParser engine;
  ChmAccessGuard guard(engine);
  CHMFile file;
  if (!CHMParser::HasChmExtension(platform::Utf8ToUtf16(path)) || !file.Open(platform::Utf8ToUtf16(path))) {
    ReportUnopenable(path);
    return kExitUnusable;
  }
  WarnIfCutShort(file);
  const std::u16string keyword = PrepareKeyword(options.word, file.GetLcid());
  if (keyword.empty()) {
    std::cerr << "chmsearch: lookup: the word is empty\n";
    return kExitUnusable;
  }
  if (!HasFullTextIndex(file)) {
    std::cerr << "chmsearch: " << path << ": " << kNoFullTextIndex << "\n";
    return kExitUnusable;
  }
  CSRTopicInfoArr topics;
  file.SearchIndex(keyword, topics, 0, 1, options.flags);
  file.Close();

  const bool found = topics.GetCount() > 0;
  // JSON says "nothing" with its empty list; the line formats would say it with
  // silence alone.
  if (!found && options.format != OutputFormat::kJson) {
    std::cerr << "chmsearch: nothing found for " << options.word << "\n";
  }
  PrintLookupTopics(topics, options.format);
  return found ? kExitSuccess : kExitNothingFound;
}

}  // namespace cli

// `chmsearch lookup`: one keyword looked up in one CHM file's full-text index.
#include "cli/lookup_command.h"

#include <iostream>

#include "chm/chm_diagnosis.h"
#include "chmfile.h"
#include "cli/commands.h"
#include "cli/cut_short_warning.h"
#include "cli/lookup_output.h"
#include "engine/access_lock.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"
#include "ranking/topic_info_arr.h"

namespace cli {

int RunLookup(const LookupOptions& options) {
  const std::string path = AbsolutePath(options.chmPath);
  // The file is read under the per-user access lock, as the library reads it.
  AccessLock accessLock;
  AccessLock::Guard guard(accessLock);
  CHMFile file;
  if (!HasChmFileName(platform::Utf8ToUtf16(path)) || !file.Open(platform::Utf8ToUtf16(path))) {
    ReportUnopenable(path);
    return kExitUnusable;
  }
  WarnIfCutShort(file);
  // Prepared as a search prepares each keyword, for the file's own language.
  const std::u16string keyword =
      CHMParser::IndexKeyword(platform::Utf8ToUtf16(options.word), CCharFolder(file.GetLcid()));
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

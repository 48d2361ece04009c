// `chmsearch lookup`: the topics one keyword finds in one CHM file's full-text
// index, with their per-keyword occurrences; a diagnostic for help authors.
#pragma once

#include <cstdint>
#include <string>

#include "cli/output_format.h"

namespace cli {

struct LookupOptions {
  std::string chmPath;
  std::string word;
  // SEARCH_* bits of the flag options given, of kIndexLookupFlags: words beginning
  // with the keyword, only words indexed from topic titles, words with its stem.
  uint32_t flags = 0;
  // json: {"topics": [{"path", "title", "count", "positions"}, ...]};
  // tsv: path, title, count, positions separated by spaces.
  OutputFormat format = OutputFormat::kPlain;
};

// Exit status as for the other commands: 0 topics found, 1 none found, 2 usage
// error or a file that is not a CHM file or has no full-text index.
int RunLookup(const LookupOptions& options);

}  // namespace cli

// The JSON documents the viewer page reads: the help set, its contents tree and
// search results. Every text in them comes from CHM files, so besides JSON's own
// escaping the characters that HTML treats as markup ("<", ">", "&") are written
// as \u escapes: a document that is somehow read as HTML still holds no tag.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chmsearch.h"

namespace viewer {

class HelpSetHost;
struct ContentsNode;
struct IndexKeyword;
enum class FileCondition;

// `json` as text, with "<", ">" and "&" escaped and malformed text replaced.
std::string JsonText(const nlohmann::json& json);

// {"title", "defaultTopic", "flags": [JSON names (search_flags.h) of the flags offered],
//  "files": [{"name", "title", "state", "reason"?}, ...]}: the files as they are
// now, as `conditions` (one per file) says.
nlohmann::json HelpSetJson(const HelpSetHost& host, const std::vector<FileCondition>& conditions);
// [{"name", "state", "reason"}, ...] of the files that cannot be read now.
nlohmann::json UnavailableFilesJson(const HelpSetHost& host, const std::vector<FileCondition>& conditions);
// [{"k": keyword, "d": depth (when not 0), "t": [[title, url], ...], "s": see also}, ...]:
// short keys, since large indexes hold tens of thousands of keywords.
nlohmann::json IndexJson(const std::vector<IndexKeyword>& keywords);
// [{"name", "url"?, "children"?}, ...]
nlohmann::json ContentsJson(const std::vector<ContentsNode>& nodes);
// {"query", "results": [{"rank", "topicTitle", "chmTitle", "summary", "url"}, ...]};
// titles and summaries with their character references decoded.
nlohmann::json ResultsJson(const std::u16string& query, const std::vector<RESULTS_SET>& results,
                           const HelpSetHost& host);

}  // namespace viewer

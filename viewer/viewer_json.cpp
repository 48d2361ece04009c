/*
 * Builds JSON values from the help set's state, contents tree, keyword index and search results,
 * then turns such values into text. The builders only read what the caller hands them, asking the
 * host for file names, titles and topic URLs. They leave markup characters as they are; JsonText
 * escapes them in one pass over the finished text, so a value has to go out through it.
 */
#include "viewer/viewer_json.h"

#include "viewer/contents_tree.h"
#include "platform/html_entities.h"
#include "viewer/file_condition.h"
#include "viewer/help_set_host.h"
#include "viewer/keyword_index.h"
#include "platform/wide_string.h"
#include "search_flags.h"

namespace viewer {
namespace {

using platform::Utf16ToUtf8;

}  // namespace

std::string JsonText(const nlohmann::json& json) {
  // With the replace handler a byte sequence that is not UTF-8 becomes U+FFFD; the default handler
  // would throw and lose the whole document. Other non-ASCII text stays as UTF-8.
  const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(text.size());
  // Outside strings JSON holds none of these characters, so each one is inside a
  // string, where its \u escape means the same character.
  for (const char c : text) {
    if (c == '<') escaped += "\\u003c";
    else if (c == '>') escaped += "\\u003e";
    else if (c == '&') escaped += "\\u0026";
    else escaped += c;
  }
  return escaped;
}

nlohmann::json HelpSetJson(const HelpSetHost& host, const std::vector<FileCondition>& conditions) {
  const CHM_INFO& info = host.Info();
  nlohmann::json flags = nlohmann::json::array();
  for (const SearchFlagName& flag : kSearchFlagNames) {
    // Prefix matching is offered whatever the language, as the tool offers it.
    if (((info.supportedFlags | SEARCH_PREFIX_MATCH) & flag.bit) != 0) flags.push_back(std::string(flag.jsonName));
  }
  nlohmann::json files = nlohmann::json::array();
  for (std::size_t i = 0; i < host.Files().Count(); ++i) {
    // A file without an entry in `conditions` counts as readable, as it does in
    // UnavailableFilesJson.
    const FileCondition condition = i < conditions.size() ? conditions[i] : FileCondition::kReadable;
    nlohmann::json file = {{"name", host.Files().FileName(i)},
                           {"title", Utf16ToUtf8(host.FileTitles().at(i))},
                           {"state", std::string(ConditionName(condition))}};
    if (condition != FileCondition::kReadable) file["reason"] = std::string(ConditionReason(condition));
    files.push_back(std::move(file));
  }
  return {{"title", Utf16ToUtf8(info.title)},
          {"defaultTopic", host.TopicUrlOf(info.defaultTopicUrl)},
          {"flags", flags},
          {"files", files}};
}

nlohmann::json ContentsJson(const std::vector<ContentsNode>& nodes) {
  // Made an array explicitly: a default json value is null, and an empty list has to come out as
  // [].
  nlohmann::json array = nlohmann::json::array();
  for (const ContentsNode& node : nodes) {
    nlohmann::json entry = {{"name", node.name}};
    if (!node.url.empty()) entry["url"] = node.url;
    // Recurses once per level, so the depth of the tree bounds the stack used.
    if (!node.children.empty()) entry["children"] = ContentsJson(node.children);
    array.push_back(std::move(entry));
  }
  return array;
}

nlohmann::json ResultsJson(const std::u16string& query, const std::vector<RESULTS_SET>& results,
                           const HelpSetHost& host) {
  nlohmann::json array = nlohmann::json::array();
  for (const RESULTS_SET& result : results) {
    // Decoding turns "&lt;b&gt;" into "<b>", so these strings can hold real markup characters
    // until JsonText escapes them.
    array.push_back({{"rank", result.rank},
                     {"topicTitle", Utf16ToUtf8(platform::DecodeHtmlEntities(result.topicTitle))},
                     {"chmTitle", Utf16ToUtf8(platform::DecodeHtmlEntities(result.chmTitle))},
                     {"summary", Utf16ToUtf8(platform::DecodeHtmlEntities(result.summary))},
                     {"url", host.TopicUrlOf(result.url)}});
  }
  // Pairs that each begin with a string make an object, to which ViewerHandlers::Search adds its
  // own keys.
  return {{"query", Utf16ToUtf8(query)}, {"results", array}};
}

}  // namespace viewer

namespace viewer {

nlohmann::json UnavailableFilesJson(const HelpSetHost& host, const std::vector<FileCondition>& conditions) {
  nlohmann::json files = nlohmann::json::array();
  for (std::size_t i = 0; i < conditions.size() && i < host.Files().Count(); ++i) {
    if (conditions[i] == FileCondition::kReadable) continue;
    files.push_back({{"name", host.Files().FileName(i)},
                     {"state", std::string(ConditionName(conditions[i]))},
                     {"reason", std::string(ConditionReason(conditions[i]))},
                     {"searched", IsSearched(conditions[i])}});
  }
  return files;
}

nlohmann::json IndexJson(const std::vector<IndexKeyword>& keywords) {
  nlohmann::json array = nlohmann::json::array();
  for (const IndexKeyword& keyword : keywords) {
    nlohmann::json entry = {{"k", keyword.name}};
    if (keyword.depth != 0) entry["d"] = keyword.depth;
    if (!keyword.topics.empty()) {
      nlohmann::json topics = nlohmann::json::array();
      // Two plain strings become the array [title, url] because `topics` is already an array; on
      // an object the same call would add a key and its value.
      for (const IndexTopic& topic : keyword.topics) topics.push_back({topic.title, topic.url});
      entry["t"] = std::move(topics);
    }
    if (!keyword.seeAlso.empty()) entry["s"] = keyword.seeAlso;
    array.push_back(std::move(entry));
  }
  return array;
}

}  // namespace viewer

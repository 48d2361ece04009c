#include "viewer/viewer_handlers.h"

#include <httplib.h>

#include <algorithm>

#include "viewer/chm_link_rewriter.h"
#include "viewer/file_condition.h"
#include "viewer/help_set_host.h"
#include "viewer/mime_types.h"
#include "viewer/security_headers.h"
#include "viewer/topic_address.h"
#include "viewer/viewer_json.h"
#include "viewer/web_assets.h"
#include "platform/wide_string.h"
#include "search_flags.h"

namespace viewer {
namespace {

// Longer queries are refused: a person types a few words.
constexpr std::size_t kMaxQueryBytes = 1000;
// Results go out a page at a time: a list is read from the top, and each result
// sent costs its summary. The page asks for the next page with "start".
constexpr std::size_t kResultsPage = 20;
// Past this many results nobody reads on; a larger start is taken as this.
constexpr std::size_t kMaxResultsStart = 10000;

void SendJson(httplib::Response& response, const nlohmann::json& json) {
  response.set_header("Cache-Control", "no-store");
  response.set_content(JsonText(json), "application/json; charset=utf-8");
}

std::size_t StartOf(const httplib::Request& request) {
  const std::string text = request.get_param_value("start");
  std::size_t start = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    start = std::min(start * 10 + static_cast<std::size_t>(c - '0'), kMaxResultsStart);
  }
  return start;
}

std::string EscapedHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The viewer's script for topic pages (reports the page shown, marks query words,
// opens external links in a tab, prints), written into each page inline: the page
// runs in a sandbox whose requests carry no cookie, so it could not fetch it.
std::string WithFrameScript(std::string html) {
  const std::optional<WebAsset> script = FindWebAsset("topic-frame.js");
  if (!script) return html;
  const std::string tag = "<script>" + std::string(script->content) + "</script>";
  const std::string lower = platform::Utf16ToUtf8(platform::ToLower(platform::Utf8ToUtf16(html)));
  const std::size_t bodyEnd = lower.size() == html.size() ? lower.rfind("</body") : std::string::npos;
  if (bodyEnd == std::string::npos) return html + tag;
  html.insert(bodyEnd, tag);
  return html;
}

// A page linking a style sheet named "*.stylesheet" or the like: the browser asks
// for a style sheet and, under nosniff, takes it only as text/css.
std::string ContentTypeOf(const httplib::Request& request, const std::string& innerPath) {
  if (request.get_header_value("Sec-Fetch-Dest") == "style") return "text/css";
  return std::string(MimeTypeForPath(innerPath));
}

uint32_t FlagsOf(const httplib::Request& request) {
  uint32_t flags = 0;
  for (const SearchFlagName& flag : kSearchFlagNames) {
    if (request.get_param_value(std::string(flag.jsonName).c_str()) == "1") flags |= flag.bit;
  }
  return flags;
}

}  // namespace

void ViewerHandlers::NotFound(httplib::Response& response) {
  response.status = 404;
  response.set_content("Not found\n", "text/plain; charset=utf-8");
}

void ViewerHandlers::Asset(const httplib::Request& request, httplib::Response& response) const {
  const std::string name = request.path == "/" ? "index.html" : request.path.substr(1);
  const std::optional<WebAsset> asset = FindWebAsset(name);
  if (!asset) return NotFound(response);
  response.set_header("Content-Security-Policy", std::string(kViewerPolicy));
  response.set_content(std::string(asset->content), std::string(asset->mimeType));
}

void ViewerHandlers::HelpSet(const httplib::Request&, httplib::Response& response) const {
  SendJson(response, HelpSetJson(host_, host_.CheckFiles()));
}

void ViewerHandlers::Index(const httplib::Request&, httplib::Response& response) const {
  SendJson(response, IndexJson(host_.KeywordIndex()));
}

void ViewerHandlers::Contents(const httplib::Request&, httplib::Response& response) const {
  response.set_header("Cache-Control", "no-store");
  response.set_content(host_.ContentsJsonText(), "application/json; charset=utf-8");
}

void ViewerHandlers::Search(const httplib::Request& request, httplib::Response& response) const {
  const std::string query = request.get_param_value("q");
  if (query.size() > kMaxQueryBytes) {
    response.status = 400;
    response.set_content("Query too long\n", "text/plain; charset=utf-8");
    return;
  }
  const std::u16string wideQuery = platform::Utf8ToUtf16(query);
  const std::size_t start = StartOf(request);
  std::vector<RESULTS_SET> results;
  std::size_t total = 0;
  std::vector<std::size_t> beingIndexed;
  if (!platform::Trim(wideQuery).empty()) {
    results = host_.Search(wideQuery, FlagsOf(request), start + kResultsPage, total, &beingIndexed);
  }
  results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(std::min(start, results.size())));
  nlohmann::json json = ResultsJson(wideQuery, results, host_);
  json["total"] = total;
  json["start"] = start;
  json["unavailable"] = UnavailableFilesJson(host_, host_.CheckFiles());
  // Files whose index of our own is still being built: searched once it is ready.
  json["indexing"] = nlohmann::json::array();
  for (const std::size_t file : beingIndexed) json["indexing"].push_back(host_.Files().FileName(file));
  SendJson(response, json);
}

void ViewerHandlers::Topic(const httplib::Request& request, httplib::Response& response) const {
  const std::optional<TopicRequest> topic = ParseTopicRequest(request.path);
  if (!topic || topic->fileIndex >= host_.Files().Count()) return NotFound(response);
  if (topic->rest.find("::") != std::string::npos) return RedirectToChm(topic->fileIndex, topic->rest, response);
  const std::optional<std::string> innerPath = NormalizeInnerPath(topic->rest);
  if (!innerPath) return NotFound(response);
  std::optional<std::string> bytes = host_.ReadFile(topic->fileIndex, *innerPath);
  if (!bytes) return FileNotServed(topic->fileIndex, response);
  if (IsHtmlPath(*innerPath)) *bytes = WithFrameScript(RewriteChmLinks(*bytes, topic->fileIndex));
  response.set_header("Content-Security-Policy", std::string(kTopicPolicy));
  response.set_content(std::move(*bytes), ContentTypeOf(request, *innerPath));
}

// A page of a file that went away says so, with the file and the reason, where the
// topic would have been.
void ViewerHandlers::FileNotServed(std::size_t fileIndex, httplib::Response& response) const {
  const std::vector<FileCondition> conditions = host_.CheckFiles();
  if (fileIndex >= conditions.size() || conditions[fileIndex] == FileCondition::kReadable) return NotFound(response);
  const std::string name = EscapedHtml(host_.Files().FileName(fileIndex));
  const std::string reason = EscapedHtml(ConditionReason(conditions[fileIndex]));
  response.status = 404;
  response.set_header("Content-Security-Policy", std::string(kTopicPolicy));
  response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name +
                           " is not available</title></head><body style=\"font-family:sans-serif\">"
                           "<h1 id=\"unavailable\">This topic cannot be shown</h1><p>The help file <b>" + name +
                           "</b> is not available: " + reason + ".</p><p>It is shown again as soon as the file is back.</p>"
                           "</body></html>",
                       "text/html; charset=utf-8");
}

void ViewerHandlers::RedirectToChm(std::size_t fromIndex, const std::string& reference, httplib::Response& response) const {
  const std::optional<ChmReference> chm = ParseChmReference(reference);
  if (!chm) return NotFound(response);
  const std::optional<std::size_t> index = host_.Files().IndexOfReference(fromIndex, platform::Utf8ToUtf16(reference));
  const std::optional<std::string> innerPath = NormalizeInnerPath(chm->innerPath);
  if (!index || !innerPath) return NotFound(response);
  response.set_redirect(TopicUrl(*index, *innerPath), 302);
}

}  // namespace viewer

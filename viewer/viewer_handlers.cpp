#include "viewer/viewer_handlers.h"

#include <httplib.h>

#include "viewer/chm_link_rewriter.h"
#include "viewer/help_set_host.h"
#include "viewer/mime_types.h"
#include "viewer/security_headers.h"
#include "viewer/topic_address.h"
#include "viewer/viewer_json.h"
#include "viewer/web_assets.h"
#include "platform/wide_string.h"

namespace cli::serve {
namespace {

// Longer queries are refused: a person types a few words.
constexpr std::size_t kMaxQueryBytes = 1000;
// A result list is read from the top; the rest only makes the page slow. The page
// shows what it is sent.
constexpr std::size_t kMaxResultsSent = 200;

void SendJson(httplib::Response& response, const nlohmann::json& json) {
  response.set_header("Cache-Control", "no-store");
  response.set_content(JsonText(json), "application/json; charset=utf-8");
}

uint32_t FlagsOf(const httplib::Request& request) {
  uint32_t flags = 0;
  for (const SearchFlag& flag : kSearchFlags) {
    if (request.get_param_value(std::string(flag.name).c_str()) == "1") flags |= flag.bit;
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
  SendJson(response, HelpSetJson(host_));
}

void ViewerHandlers::Contents(const httplib::Request&, httplib::Response& response) const {
  SendJson(response, ContentsJson(host_.Contents()));
}

void ViewerHandlers::Search(const httplib::Request& request, httplib::Response& response) const {
  const std::string query = request.get_param_value("q");
  if (query.size() > kMaxQueryBytes) {
    response.status = 400;
    response.set_content("Query too long\n", "text/plain; charset=utf-8");
    return;
  }
  const std::u16string wideQuery = platform::Utf8ToUtf16(query);
  std::vector<RESULTS_SET> results;
  if (!platform::Trim(wideQuery).empty()) results = host_.Search(wideQuery, FlagsOf(request));
  const std::size_t total = results.size();
  if (results.size() > kMaxResultsSent) results.resize(kMaxResultsSent);
  nlohmann::json json = ResultsJson(wideQuery, results, host_);
  json["total"] = total;
  SendJson(response, json);
}

void ViewerHandlers::Topic(const httplib::Request& request, httplib::Response& response) const {
  const std::optional<TopicRequest> topic = ParseTopicRequest(request.path);
  if (!topic || topic->fileIndex >= host_.Files().Count()) return NotFound(response);
  if (topic->rest.find("::") != std::string::npos) return RedirectToChm(topic->fileIndex, topic->rest, response);
  const std::optional<std::string> innerPath = NormalizeInnerPath(topic->rest);
  if (!innerPath) return NotFound(response);
  std::optional<std::string> bytes = host_.ReadFile(topic->fileIndex, *innerPath);
  if (!bytes) return NotFound(response);
  if (IsHtmlPath(*innerPath)) *bytes = RewriteChmLinks(*bytes, topic->fileIndex);
  response.set_header("Content-Security-Policy", std::string(kTopicPolicy));
  response.set_content(std::move(*bytes), std::string(MimeTypeForPath(*innerPath)));
}

void ViewerHandlers::RedirectToChm(std::size_t fromIndex, const std::string& reference, httplib::Response& response) const {
  const std::optional<ChmReference> chm = ParseChmReference(reference);
  if (!chm) return NotFound(response);
  const std::optional<std::size_t> index = host_.Files().IndexOfReference(fromIndex, platform::Utf8ToUtf16(reference));
  const std::optional<std::string> innerPath = NormalizeInnerPath(chm->innerPath);
  if (!index || !innerPath) return NotFound(response);
  response.set_redirect(TopicUrl(*index, *innerPath), 302);
}

}  // namespace cli::serve

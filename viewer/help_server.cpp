#include "viewer/help_server.h"

#include <httplib.h>

#include "viewer/security_headers.h"
#include "viewer/topic_address.h"
#include "viewer/viewer_handlers.h"

namespace cli::serve {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A browser keeps idle connections open; a short time-out lets Stop return soon.
constexpr time_t kKeepAliveSeconds = 2;

using HandlerResponse = httplib::Server::HandlerResponse;

void Refuse(httplib::Response& response, int status, const char* text) {
  response.status = status;
  response.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

HelpServer::HelpServer(HelpSetHost& host)
    : handlers_(std::make_unique<ViewerHandlers>(host)), server_(std::make_unique<httplib::Server>()) {
  RegisterRoutes();
}

HelpServer::~HelpServer() { Stop(); }

void HelpServer::RegisterRoutes() {
  ViewerHandlers& handlers = *handlers_;
  // Topic paths are matched by prefix here rather than by a route pattern: the
  // library matches routes with std::regex, whose matching of a long path recurses
  // once per character.
  server_->set_pre_routing_handler([this, &handlers](const httplib::Request& request, httplib::Response& response) {
    AddCommonHeaders(response);
    if (!IsLocalHost(request, port_)) {
      Refuse(response, 403, "This server answers requests for 127.0.0.1 only\n");
      return HandlerResponse::Handled;
    }
    if (request.path.compare(0, kTopicPrefix.size(), kTopicPrefix) != 0) return HandlerResponse::Unhandled;
    if (request.method != "GET" && request.method != "HEAD") {
      Refuse(response, 405, "Method not allowed\n");
    } else {
      handlers.Topic(request, response);
    }
    return HandlerResponse::Handled;
  });
  const auto asset = [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Asset(q, r); };
  server_->Get("/", asset);
  server_->Get(R"(/index\.html)", asset);
  server_->Get(R"(/viewer\.js)", asset);
  server_->Get(R"(/viewer\.css)", asset);
  server_->Get("/api/helpset", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.HelpSet(q, r); });
  server_->Get("/api/contents", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Contents(q, r); });
  server_->Get("/api/search", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Search(q, r); });
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
}

bool HelpServer::Start(int port) {
  if (thread_.joinable()) return false;
  if (port == 0) {
    port_ = server_->bind_to_any_port(kLoopback);
    if (port_ <= 0) return false;
  } else {
    if (!server_->bind_to_port(kLoopback, port)) return false;
    port_ = port;
  }
  listenerDone_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenerDone_ = true;
  });
  return true;
}

void HelpServer::Stop() {
  if (!thread_.joinable()) return;
  // The library's stop does nothing until its accept loop has begun, so a Stop
  // right after Start waits for that first.
  while (!server_->is_running() && !listenerDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  thread_.join();
}

std::string HelpServer::BaseUrl() const { return "http://" + std::string(kLoopback) + ":" + std::to_string(port_) + "/"; }

}  // namespace cli::serve

#include "viewer/help_server.h"

#include <httplib.h>

#include <stdexcept>

#include "viewer/buffered_stream.h"
#include "viewer/help_set_host.h"
#include "viewer/keyed_topics.h"
#include "viewer/security_headers.h"
#include "viewer/topic_address.h"
#include "viewer/viewer_handlers.h"

namespace viewer {

// The HTTP library's parsing, routing and answer writing, run on a request the
// front has already read whole.
class RequestRouter : public httplib::Server {
 public:
  // False when the connection must close after the answer.
  bool Answer(httplib::Stream& stream) {
    bool clientAskedToClose = false;
    const bool answered = process_request(stream, false, clientAskedToClose, nullptr);
    return answered && !clientAskedToClose;
  }
};

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::string_view kSearchPath = "/api/search";
// Workers for everything but searches: each answer takes a millisecond or so, and
// a few let one slow page read not hold up the rest.
constexpr std::size_t kOtherWorkers = 4;
// Told to clients in the Keep-Alive header; the front keeps a connection for as
// many requests as the client sends.
constexpr std::size_t kAdvertisedKeepAliveRequests = 100000;

using HandlerResponse = httplib::Server::HandlerResponse;

void Refuse(httplib::Response& response, int status, const char* text) {
  response.status = status;
  response.set_content(text, "text/plain; charset=utf-8");
}

AccessToken FreshToken() {
  std::optional<AccessToken> token = AccessToken::Generate();
  if (!token) throw std::runtime_error("the system gives no random bytes for the access token");
  return std::move(*token);
}

// A page the browser is about to show in a frame or a tab: it runs in the topic
// sandbox, so it must live below the keyed path for its own requests to work.
// Browsers name what a request is for in Sec-Fetch-Dest; other clients get the
// topic at once.
bool OpensAsDocument(const httplib::Request& request) {
  const std::string destination = request.get_header_value("Sec-Fetch-Dest");
  return destination == "document" || destination == "iframe" || destination == "frame";
}

bool IsSearchRequest(std::string_view requestBytes) { return RequestTarget(requestBytes).starts_with(kSearchPath); }

}  // namespace

HelpServer::HelpServer(HelpSetHost& host, const FrontLimits& limits)
    : host_(host),
      token_(FreshToken()),
      topicKey_(FreshToken()),
      handlers_(std::make_unique<ViewerHandlers>(host)),
      router_(std::make_unique<RequestRouter>()),
      front_(std::make_unique<ConnectionFront>([this](PendingRequest request) { Dispatch(std::move(request)); },
                                               limits)) {
  RegisterRoutes();
  router_->set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count());
  router_->set_keep_alive_max_count(kAdvertisedKeepAliveRequests);
  router_->set_payload_max_length(limits.request.maxBodyBytes);
}

HelpServer::~HelpServer() { Stop(); }

void HelpServer::RegisterRoutes() {
  ViewerHandlers& handlers = *handlers_;
  // Topic paths are matched by prefix here rather than by a route pattern: the
  // library matches routes with std::regex, whose matching of a long path recurses
  // once per character.
  router_->set_pre_routing_handler([this, &handlers](const httplib::Request& request, httplib::Response& response) {
    AddCommonHeaders(response);
    if (!IsLocalHost(request, port_)) {
      Refuse(response, 403, "This server answers requests for 127.0.0.1 only\n");
      return HandlerResponse::Handled;
    }
    if (request.path.starts_with(kKeyedTopicRoot)) {
      AnswerKeyedTopic(request, response);
      return HandlerResponse::Handled;
    }
    const Admission admission = Admit(request, token_);
    if (admission == Admission::kRefused) {
      Refuse(response, 403, "Open the address chmsearch serve printed when it started: it carries the access token\n");
      return HandlerResponse::Handled;
    }
    if (admission == Admission::kByToken) {
      response.set_header("Set-Cookie", token_.CookieHeader());
      // The printed address leads on to the bare one, so that the token does not
      // stay in the address bar, where it would be copied and bookmarked.
      if (request.path == "/" && (request.method == "GET" || request.method == "HEAD")) {
        response.set_redirect("/", 303);
        return HandlerResponse::Handled;
      }
    }
    if (request.path.compare(0, kTopicPrefix.size(), kTopicPrefix) != 0) return HandlerResponse::Unhandled;
    if (request.method != "GET" && request.method != "HEAD") {
      Refuse(response, 405, "Method not allowed\n");
    } else if (OpensAsDocument(request)) {
      response.set_redirect(KeyedTopicPrefix(topicKey_) + request.target, 302);
    } else {
      handlers.Topic(request, response);
    }
    return HandlerResponse::Handled;
  });
  const auto asset = [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Asset(q, r); };
  router_->Get("/", asset);
  router_->Get(R"(/index\.html)", asset);
  router_->Get(R"(/viewer\.js)", asset);
  router_->Get(R"(/viewer\.css)", asset);
  router_->Get("/api/helpset", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.HelpSet(q, r); });
  router_->Get("/api/contents", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Contents(q, r); });
  router_->Get("/api/search", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Search(q, r); });
  router_->Get("/api/index", [&handlers](const httplib::Request& q, httplib::Response& r) { handlers.Index(q, r); });
}

void HelpServer::AnswerKeyedTopic(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> topicPath = UnkeyedTopicPath(request.path, topicKey_);
  if (!topicPath) return Refuse(response, 403, "This topic address is not of this run of the viewer\n");
  if (request.method != "GET" && request.method != "HEAD") return Refuse(response, 405, "Method not allowed\n");
  httplib::Request topicRequest = request;
  topicRequest.path = *topicPath;
  handlers_->Topic(topicRequest, response);
  const std::string prefix = KeyedTopicPrefix(topicKey_);
  const std::string type = response.get_header_value("Content-Type");
  if (type.starts_with("text/html")) response.set_content(KeyTopicLinks(response.body, prefix), type);
  const std::string location = response.get_header_value("Location");
  if (location.starts_with(kTopicPrefix)) {
    response.headers.erase("Location");
    response.set_header("Location", prefix + location);
  }
}

bool HelpServer::Start(int port) {
  if (started_) return false;
  LoopbackListener listener = ListenOnLoopback(port);
  if (!listener.socket.IsValid()) {
    listenError_ = listener.error;
    return false;
  }
  port_ = listener.port;
  searchWorkers_ = std::make_unique<httplib::ThreadPool>(host_.SearchConcurrency());
  otherWorkers_ = std::make_unique<httplib::ThreadPool>(kOtherWorkers);
  started_ = true;
  running_ = true;
  if (!front_->Start(std::move(listener))) {
    listenError_ = errno;
    Stop();
    return false;
  }
  return true;
}

void HelpServer::Stop() {
  if (!running_) return;
  front_->Stop();
  // Requests already handed over are answered; their connections then close.
  searchWorkers_->shutdown();
  otherWorkers_->shutdown();
  searchWorkers_.reset();
  otherWorkers_.reset();
  running_ = false;
}

void HelpServer::Dispatch(PendingRequest request) {
  httplib::ThreadPool& lane = IsSearchRequest(request.bytes) ? *searchWorkers_ : *otherWorkers_;
  // The pool's jobs are copyable functions, so the request goes along shared.
  auto shared = std::make_shared<PendingRequest>(std::move(request));
  lane.enqueue([this, shared] { Answer(*shared, std::move(shared->bytes)); });
}

void HelpServer::Answer(const PendingRequest& request, std::string bytes) {
  BufferedStream stream(request.socket, std::move(bytes), request.peer);
  const bool keepOpen = router_->Answer(stream);
  stream.Flush();
  const bool usable = !stream.Broken();
  std::string unsent = stream.TakeUnsent();
  front_->Finish(request, std::move(unsent), stream.TakeUnread(), keepOpen && usable);
}

std::string HelpServer::BaseUrl() const { return "http://" + std::string(kLoopback) + ":" + std::to_string(port_) + "/"; }

std::string HelpServer::OpeningUrl() const { return BaseUrl() + "?" + std::string(kTokenParameter) + "=" + token_.Value(); }

}  // namespace viewer

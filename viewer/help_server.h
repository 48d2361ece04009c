// The viewer's HTTP server: serves one help set on 127.0.0.1 until stopped.
//
// A thread of its own (ConnectionFront) holds every connection and reads requests
// whole; complete requests go to workers in two lanes, searches and everything
// else, so that pages, contents and the viewer's files are answered at once while
// searches run, and no number of idle or slow connections holds a worker.
//
// Every request must carry the run's access token, as the query parameter "token"
// (the address the server prints) or as the cookie the answer to that sets; any
// other request is refused with 403.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "viewer/access_token.h"
#include "viewer/connection_front.h"

namespace httplib {
class ThreadPool;
struct Request;
struct Response;
}  // namespace httplib

namespace viewer {

class HelpSetHost;
class ViewerHandlers;
class RequestRouter;

class HelpServer {
 public:
  // `host` must be open and outlive the server. Throws std::runtime_error when the
  // system gives no random bytes for the token.
  explicit HelpServer(HelpSetHost& host, const FrontLimits& limits = {});
  ~HelpServer();
  HelpServer(const HelpServer&) = delete;
  HelpServer& operator=(const HelpServer&) = delete;

  // Binds 127.0.0.1 at `port` (0: a free port) and starts serving. False when the
  // port cannot be had (ListenError says why) or the server already ran.
  // Connections are accepted from the moment this returns.
  bool Start(int port = 0);
  // Stops accepting, finishes the requests being answered and joins the threads.
  void Stop();

  int Port() const { return port_; }
  // errno of the failed Start.
  int ListenError() const { return listenError_; }
  // "http://127.0.0.1:<port>/"
  std::string BaseUrl() const;
  // BaseUrl with the token: the address to print and open.
  std::string OpeningUrl() const;
  const AccessToken& Token() const { return token_; }
  // Connections open now.
  std::size_t OpenConnections() const { return front_->OpenConnections(); }

 private:
  void RegisterRoutes();
  void Dispatch(PendingRequest request);
  void Answer(const PendingRequest& request, std::string bytes);

  void AnswerKeyedTopic(const httplib::Request& request, httplib::Response& response);

  HelpSetHost& host_;
  AccessToken token_;
  // Opens topic pages alone, for the requests of the sandboxed topic frame.
  AccessToken topicKey_;
  std::unique_ptr<ViewerHandlers> handlers_;
  std::unique_ptr<RequestRouter> router_;
  std::unique_ptr<ConnectionFront> front_;
  std::unique_ptr<httplib::ThreadPool> searchWorkers_;
  std::unique_ptr<httplib::ThreadPool> otherWorkers_;
  bool started_ = false;
  bool running_ = false;
  int port_ = 0;
  int listenError_ = 0;
};

}  // namespace viewer

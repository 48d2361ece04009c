// The viewer's HTTP server: serves one help set on 127.0.0.1 from a thread of its
// own until stopped. Requests are answered on the HTTP library's worker threads.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace cli::serve {

class HelpSetHost;
class ViewerHandlers;

class HelpServer {
 public:
  // `host` must be open and outlive the server.
  explicit HelpServer(HelpSetHost& host);
  ~HelpServer();
  HelpServer(const HelpServer&) = delete;
  HelpServer& operator=(const HelpServer&) = delete;

  // Binds 127.0.0.1 at `port` (0: a free port) and starts serving. False when the
  // port cannot be had or the server already runs. Connections are accepted from
  // the moment this returns.
  bool Start(int port = 0);
  // Stops accepting, finishes the requests being answered and joins the thread.
  void Stop();

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string BaseUrl() const;

 private:
  void RegisterRoutes();

  std::unique_ptr<ViewerHandlers> handlers_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listenerDone_ = false;
  int port_ = 0;
};

}  // namespace cli::serve

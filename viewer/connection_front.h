// The server's own thread in front of its workers: it accepts connections, reads
// each request whole and only then hands it to a worker, and sends what a worker
// could not send at once.
//
// Idle keep-alive connections and clients that send a byte at a time wait here, on
// one thread that waits for all of them at once, so they never hold a worker that
// could answer someone else. Every connection has deadlines: for a request's head
// once its first byte came, for an answer the client does not read, and for a
// connection that stays idle.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "viewer/buffered_stream.h"
#include "viewer/loopback_listener.h"
#include "viewer/request_head.h"

namespace viewer {

struct FrontLimits {
  RequestLimits request;
  std::chrono::milliseconds headDeadline{10'000};  // from a request's first byte to its last
  std::chrono::milliseconds idleTimeout{60'000};   // between requests on a kept-alive connection
  std::chrono::milliseconds writeStall{30'000};    // an answer the client stops reading
  std::size_t maxConnections = 1000;               // past it the longest idle connection is closed
};

// One complete request for a worker. The connection is the worker's until it calls
// ConnectionFront::Finish.
struct PendingRequest {
  uint64_t connection = 0;
  int socket = -1;
  std::string bytes;  // the request, and any bytes the client sent after it
  PeerAddress peer;
};

class ConnectionFront {
 public:
  // Called on the front's thread for each complete request; must not block.
  using Dispatcher = std::function<void(PendingRequest)>;

  ConnectionFront(Dispatcher dispatcher, const FrontLimits& limits);
  ~ConnectionFront();
  ConnectionFront(const ConnectionFront&) = delete;
  ConnectionFront& operator=(const ConnectionFront&) = delete;

  // Starts the thread on `listener` (a listening socket). False when the thread's
  // own descriptors cannot be made.
  bool Start(LoopbackListener listener);
  // From the worker that answered `request`: `unsent` is what the socket did not
  // take yet, `unread` what the client sent after the request; without `keepOpen`
  // the connection closes once `unsent` is out. Any thread.
  void Finish(const PendingRequest& request, std::string unsent, std::string unread, bool keepOpen);
  // Stops accepting and closes every connection not with a worker; those close
  // when their worker finishes. Dispatches nothing after it returns.
  void Stop();

  // Connections open now (the front's own count, for tests and load figures).
  std::size_t OpenConnections() const;

 private:
  using Clock = std::chrono::steady_clock;
  enum class State { kReading, kWithWorker, kWriting };
  struct Connection {
    int socket = -1;
    PeerAddress peer;
    State state = State::kReading;
    uint32_t interest = 0;  // events registered with epoll; 0: not registered
    std::string input;
    RequestHeadScanner scanner;
    std::string output;
    std::size_t outputSent = 0;
    bool closeAfterWrite = false;
    Clock::time_point idleSince;
    Clock::time_point requestStarted;
    Clock::time_point lastProgress;
  };
  struct Finished {
    uint64_t connection;
    std::string unsent;
    std::string unread;
    bool keepOpen;
  };

  void Run();
  void AcceptAll();
  void Admit(int socket);
  void OnEvent(uint64_t id, uint32_t events);
  void ReadFrom(uint64_t id, Connection& connection);
  void ScanInput(uint64_t id, Connection& connection);
  void Dispatch(uint64_t id, Connection& connection);
  void Reject(uint64_t id, Connection& connection, std::string_view statusLine);
  void WriteTo(uint64_t id, Connection& connection);
  void AfterAnswer(uint64_t id, Connection& connection);
  void TakeFinished();
  void Sweep(Clock::time_point now);
  bool CloseLongestIdle();
  void SetInterest(uint64_t id, Connection& connection, uint32_t events);
  void Close(uint64_t id);
  void CloseAllAtStop();

  Dispatcher dispatcher_;
  FrontLimits limits_;
  LoopbackListener listener_;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd: a worker finished, or Stop was called
  std::thread thread_;
  std::unordered_map<uint64_t, Connection> connections_;
  uint64_t nextId_ = kFirstConnectionId;

  mutable std::mutex mutex_;  // guards the members below
  std::vector<Finished> finished_;
  bool stopRequested_ = false;
  bool stopped_ = false;
  std::size_t openConnections_ = 0;

  static constexpr uint64_t kListenerTag = 0;
  static constexpr uint64_t kWakeTag = 1;
  static constexpr uint64_t kFirstConnectionId = 2;
};

}  // namespace viewer

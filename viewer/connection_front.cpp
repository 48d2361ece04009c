/*
 * Runs one thread that accepts connections, reads whole requests, hands them to a dispatcher and
 * sends what the workers left unsent. Run waits on epoll; a connection goes from kReading to
 * kWithWorker in Dispatch, to kWriting when TakeFinished picks up its answer, and back to kReading
 * in AfterAnswer unless it is to close. That thread alone uses connections_, so the map needs no
 * lock, while mutex_ guards what other threads share: finished_, openConnections_ and the two stop
 * flags. Workers give a connection back through Finish, which wakes the thread through an eventfd.
 */
#include "viewer/connection_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace viewer {
namespace {

// How often deadlines are looked at: well inside every deadline.
constexpr int kTickMilliseconds = 100;
// The step by which a connection's input grows, and also the room ReadFrom allows beyond the
// largest head and body.
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr int kEventsPerWait = 256;

constexpr std::string_view kBadRequest = "400 Bad Request";
constexpr std::string_view kTimedOut = "408 Request Timeout";
constexpr std::string_view kBodyTooLarge = "413 Content Too Large";
constexpr std::string_view kHeadTooLarge = "431 Request Header Fields Too Large";
constexpr std::string_view kNotImplemented = "501 Not Implemented";

// IPv4 only. An address that cannot be read stays empty with port 0, and the connection is served
// all the same.
PeerAddress AddressesOf(int socket) {
  PeerAddress peer;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  char text[INET_ADDRSTRLEN] = {};
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
      inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) != nullptr) {
    peer.remoteIp = text;
    // The port arrives in network byte order: 8080 is 0x1F90, which a little-endian machine would
    // read as 36895 without ntohs.
    peer.remotePort = ntohs(address.sin_port);
  }
  // getpeername has overwritten length with the size it stored, so it is set again for the next
  // call.
  length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
      inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) != nullptr) {
    peer.localIp = text;
    peer.localPort = ntohs(address.sin_port);
  }
  return peer;
}

// Small answers go out in one segment each, at once: without this the kernel holds
// a response's second segment until the client acknowledges the first, some 40 ms.
void SendWithoutDelay(int socket) {
  const int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::string RefusalOf(std::string_view statusLine) {
  return "HTTP/1.1 " + std::string(statusLine) + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

std::string_view StatusLineOf(RequestScan scan) {
  switch (scan) {
    case RequestScan::kHeadTooLarge: return kHeadTooLarge;
    case RequestScan::kBodyTooLarge: return kBodyTooLarge;
    case RequestScan::kUnsupportedBody: return kNotImplemented;
    // ScanInput handles kIncomplete and kComplete itself, so what lands here is a request that
    // cannot be understood.
    default: return kBadRequest;
  }
}

}  // namespace

ConnectionFront::ConnectionFront(Dispatcher dispatcher, const FrontLimits& limits)
    : dispatcher_(std::move(dispatcher)), limits_(limits) {}

ConnectionFront::~ConnectionFront() {
  // The thread uses both descriptors until it is joined, so they are closed only after Stop. After
  // a failed Start there is no thread, and Stop returns at once.
  Stop();
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

bool ConnectionFront::Start(LoopbackListener listener) {
  if (thread_.joinable() || !listener.socket.IsValid()) return false;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) return false;
  listener_ = std::move(listener);
  epoll_event listen{};
  listen.events = EPOLLIN;
  listen.data.u64 = kListenerTag;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.u64 = kWakeTag;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_.socket.get(), &listen) != 0 ||
      epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake) != 0) {
    return false;
  }
  // The thread starts last, when the members it reads are set and both descriptors are registered.
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Must not be called from the front's own thread, and so not from within the dispatcher, which
// runs there: the thread would wait for itself in join.
void ConnectionFront::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  thread_.join();
}

std::size_t ConnectionFront::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return openConnections_;
}

// Called by a worker when it is done with the socket, which it must not touch afterwards. The
// answer is only queued here, because the connection itself belongs to the front's thread.
void ConnectionFront::Finish(const PendingRequest& request, std::string unsent, std::string unread, bool keepOpen) {
  {
    std::lock_guard lock(mutex_);
    // CloseAllAtStop sets stopped_ and empties finished_ under the same lock, so an answer is
    // either queued in time to be seen there or its socket is closed here, never both or neither.
    if (!stopped_) {
      finished_.push_back(Finished{request.connection, std::move(unsent), std::move(unread), keepOpen});
    } else {
      // The front's thread has ended and left this connection to its worker.
      ::close(request.socket);
      --openConnections_;
      return;
    }
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void ConnectionFront::Run() {
  std::array<epoll_event, kEventsPerWait> events{};
  Clock::time_point lastSweep = Clock::now();
  for (;;) {
    // The timeout lets Sweep run even when nothing happens. On an error count is -1, and the loop
    // over events is skipped.
    const int count = epoll_wait(epoll_, events.data(), kEventsPerWait, kTickMilliseconds);
    for (int i = 0; i < count; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kListenerTag) {
        AcceptAll();
      } else if (tag == kWakeTag) {
        uint64_t ignored = 0;
        // One read sets the eventfd's counter back to zero, however many workers have written to
        // it; TakeFinished then takes all their answers together.
        [[maybe_unused]] const ssize_t got = ::read(wake_, &ignored, sizeof ignored);
      } else {
        OnEvent(tag, events[i].events);
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (stopRequested_) break;
    }
    TakeFinished();
    const Clock::time_point now = Clock::now();
    if (now - lastSweep >= std::chrono::milliseconds(kTickMilliseconds)) {
      Sweep(now);
      lastSweep = now;
    }
  }
  CloseAllAtStop();
}

void ConnectionFront::AcceptAll() {
  for (;;) {
    const int socket = accept4(listener_.socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: all taken; EMFILE and the like: tried again on the next event
    }
    // At the limit a waiting connection makes room for the new one. If all are with workers or
    // being written to, the new one is closed instead.
    if (connections_.size() >= limits_.maxConnections && !CloseLongestIdle()) {
      ::close(socket);
      continue;
    }
    Admit(socket);
  }
}

void ConnectionFront::Admit(int socket) {
  SendWithoutDelay(socket);
  // Events carry this id and not the descriptor, because the kernel reuses descriptor numbers at
  // once. The ids must stay clear of kListenerTag and kWakeTag, and of 0, which CloseLongestIdle
  // uses for none.
  const uint64_t id = nextId_++;
  Connection& connection = connections_[id];
  connection.socket = socket;
  connection.peer = AddressesOf(socket);
  connection.scanner = RequestHeadScanner(limits_.request);
  connection.idleSince = Clock::now();
  {
    std::lock_guard lock(mutex_);
    ++openConnections_;
  }
  SetInterest(id, connection, EPOLLIN);
}

void ConnectionFront::OnEvent(uint64_t id, uint32_t events) {
  const auto found = connections_.find(id);
  // An earlier event of the same batch may have closed this connection, for instance when
  // AcceptAll made room.
  if (found == connections_.end()) return;
  Connection& connection = found->second;
  if (connection.state == State::kReading && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
    ReadFrom(id, connection);
  } else if (connection.state == State::kWriting && (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0) {
    WriteTo(id, connection);
  }
}

void ConnectionFront::ReadFrom(uint64_t id, Connection& connection) {
  // Never more than the largest request allows, so a client that sends without end
  // is cut off by the scan below instead of growing the buffer.
  const std::size_t cap = limits_.request.maxHeadBytes + limits_.request.maxBodyBytes + kReadChunk;
  bool peerClosed = false;
  while (connection.input.size() < cap) {
    const std::size_t before = connection.input.size();
    connection.input.resize(before + kReadChunk);
    const ssize_t got = ::recv(connection.socket, connection.input.data() + before, kReadChunk, 0);
    // Cuts the buffer back to what arrived: with 1000 bytes held and 500 received it grows to
    // 17384 and shrinks to 1500. On an error or end of stream it returns to its former size.
    connection.input.resize(before + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got > 0) {
      // Set by the first bytes only, so a request that trickles in does not move its own deadline.
      if (before == 0) connection.requestStarted = Clock::now();
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    peerClosed = true;
    break;
  }
  if (peerClosed) return Close(id);
  ScanInput(id, connection);
}

void ConnectionFront::ScanInput(uint64_t id, Connection& connection) {
  if (connection.input.empty()) return;
  const RequestScan scan = connection.scanner.Scan(connection.input);
  if (scan == RequestScan::kIncomplete) return;
  if (scan == RequestScan::kComplete) return Dispatch(id, connection);
  Reject(id, connection, StatusLineOf(scan));
}

void ConnectionFront::Dispatch(uint64_t id, Connection& connection) {
  // Removes the socket from epoll altogether, since a registered socket reports EPOLLHUP and
  // EPOLLERR even with no events asked for, and would wake the loop again and again while the
  // worker has it.
  SetInterest(id, connection, 0);
  connection.state = State::kWithWorker;
  connection.scanner.Reset();
  PendingRequest request;
  request.connection = id;
  request.socket = connection.socket;
  // May hold the start of the next request behind this one; the worker hands those bytes back as
  // `unread`.
  request.bytes = std::move(connection.input);
  request.peer = connection.peer;
  connection.input.clear();
  // mutex_ is not held here, so the dispatcher may call Finish before it returns.
  dispatcher_(std::move(request));
}

// Drops the input, since after a refused request there is no telling where the next one would
// start, and closes once the refusal is sent.
void ConnectionFront::Reject(uint64_t id, Connection& connection, std::string_view statusLine) {
  connection.input.clear();
  connection.output = RefusalOf(statusLine);
  connection.outputSent = 0;
  connection.closeAfterWrite = true;
  connection.state = State::kWriting;
  connection.lastProgress = Clock::now();
  WriteTo(id, connection);
}

// May close the connection, directly or through AfterAnswer, which destroys the object behind the
// reference: callers must not use it after this returns.
void ConnectionFront::WriteTo(uint64_t id, Connection& connection) {
  while (connection.outputSent < connection.output.size()) {
    const ssize_t sent = ::send(connection.socket, connection.output.data() + connection.outputSent,
                                connection.output.size() - connection.outputSent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      connection.outputSent += static_cast<std::size_t>(sent);
      // Each partial send restarts the stall clock, so a slow client that keeps reading may take
      // as long as it needs.
      connection.lastProgress = Clock::now();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SetInterest(id, connection, EPOLLOUT);
    return Close(id);
  }
  connection.output.clear();
  connection.outputSent = 0;
  AfterAnswer(id, connection);
}

void ConnectionFront::AfterAnswer(uint64_t id, Connection& connection) {
  if (connection.closeAfterWrite) return Close(id);
  connection.state = State::kReading;
  connection.idleSince = Clock::now();
  // Bytes left over from the last read get a full headDeadline from now, as ReadFrom sets this
  // time only when the input was empty.
  connection.requestStarted = connection.idleSince;
  SetInterest(id, connection, EPOLLIN);
  // A client may send its next request before the answer to the last one.
  ScanInput(id, connection);
}

void ConnectionFront::TakeFinished() {
  std::vector<Finished> finished;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole list at once keeps the lock short, so workers in Finish do not wait while
    // answers are sent.
    finished.swap(finished_);
  }
  for (Finished& answer : finished) {
    const auto found = connections_.find(answer.connection);
    if (found == connections_.end()) continue;
    Connection& connection = found->second;
    // Nothing is lost by overwriting: Dispatch emptied the input, and the socket is not read while
    // a worker has it.
    connection.input = std::move(answer.unread);
    connection.output = std::move(answer.unsent);
    connection.outputSent = 0;
    connection.closeAfterWrite = !answer.keepOpen;
    connection.state = State::kWriting;
    connection.lastProgress = Clock::now();
    WriteTo(answer.connection, connection);
  }
}

// Collects ids first, because Close erases from the map being walked. A connection with no request
// begun or with a stalled answer closes silently; one with part of a request is told 408. Those
// with a worker have no deadline here.
void ConnectionFront::Sweep(Clock::time_point now) {
  std::vector<uint64_t> idle;
  std::vector<uint64_t> late;
  for (auto& [id, connection] : connections_) {
    if (connection.state == State::kReading && connection.input.empty() &&
        now - connection.idleSince > limits_.idleTimeout) {
      idle.push_back(id);
    } else if (connection.state == State::kReading && !connection.input.empty() &&
               now - connection.requestStarted > limits_.headDeadline) {
      late.push_back(id);
    } else if (connection.state == State::kWriting && now - connection.lastProgress > limits_.writeStall) {
      idle.push_back(id);
    }
  }
  for (const uint64_t id : idle) Close(id);
  for (const uint64_t id : late) Reject(id, connections_.at(id), kTimedOut);
}

// Looks only at connections in kReading, whether or not part of a request has arrived. Closing one
// that a worker holds would free its descriptor number for another client while the worker still
// writes to it.
bool ConnectionFront::CloseLongestIdle() {
  uint64_t oldest = 0;
  Clock::time_point oldestSince = Clock::time_point::max();
  for (const auto& [id, connection] : connections_) {
    if (connection.state == State::kReading && connection.idleSince < oldestSince) {
      oldest = id;
      oldestSince = connection.idleSince;
    }
  }
  if (oldest == 0) return false;
  Close(oldest);
  return true;
}

// Keeps `interest` equal to what epoll has registered: from 0 the socket is added, to 0 it is
// removed, and any other change modifies it.
void ConnectionFront::SetInterest(uint64_t id, Connection& connection, uint32_t events) {
  if (connection.interest == events) return;
  epoll_event event{};
  event.events = events;
  event.data.u64 = id;
  if (events == 0) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.socket, nullptr);
  } else {
    epoll_ctl(epoll_, connection.interest == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.socket, &event);
  }
  connection.interest = events;
}

void ConnectionFront::Close(uint64_t id) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  // Closing the descriptor takes it out of the epoll set too.
  ::close(found->second.socket);
  connections_.erase(found);
  std::lock_guard lock(mutex_);
  --openConnections_;
}

// Runs as the thread's last act. Answers not yet sent in full are dropped with their connections.
void ConnectionFront::CloseAllAtStop() {
  std::vector<Finished> finished;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    finished.swap(finished_);
  }
  listener_.socket.Reset();
  // Connections whose worker already finished close here with the rest; those still
  // with a worker close in Finish.
  for (const Finished& answer : finished) {
    const auto found = connections_.find(answer.connection);
    // The worker is done with this socket, and leaving kWithWorker puts it among those closed
    // below.
    if (found != connections_.end()) found->second.state = State::kReading;
  }
  std::vector<uint64_t> closing;
  for (const auto& [id, connection] : connections_) {
    if (connection.state != State::kWithWorker) closing.push_back(id);
  }
  for (const uint64_t id : closing) Close(id);
  // Forgets the connections still with workers without closing their sockets; openConnections_
  // counts them until Finish does.
  connections_.clear();
}

}  // namespace viewer

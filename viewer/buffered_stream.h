// The HTTP library's view of one request that the server has already read whole:
// reads come from those bytes, never from the socket, so answering a request never
// waits for the client; the answer collects in memory and goes out without
// blocking, and whatever the socket does not take at once is left for the server
// thread to send.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

namespace viewer {

struct PeerAddress {
  std::string remoteIp;
  int remotePort = 0;
  std::string localIp;
  int localPort = 0;
};

class BufferedStream final : public httplib::Stream {
 public:
  BufferedStream(int socket, std::string input, const PeerAddress& peer)
      : socket_(socket), input_(std::move(input)), peer_(peer) {}

  bool is_readable() const override { return readOffset_ < input_.size(); }
  bool is_writable() const override { return !broken_; }
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

  // Sends what the socket takes now, without waiting.
  void Flush();
  // What the socket has not taken yet.
  std::string TakeUnsent();
  // The bytes after the request the library read: the start of the next request.
  std::string TakeUnread();
  // Whether the socket failed: the connection is then closed.
  bool Broken() const { return broken_; }

 private:
  int socket_;
  std::string input_;
  std::size_t readOffset_ = 0;
  std::string output_;
  std::size_t sentOffset_ = 0;
  bool broken_ = false;
  const PeerAddress& peer_;
};

}  // namespace viewer

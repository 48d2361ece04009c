#include "viewer/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace viewer {
namespace {

// Connections a burst of page loads opens before the server thread accepts them.
constexpr int kBacklog = 128;

LoopbackListener Failed(int error) {
  LoopbackListener listener;
  listener.error = error;
  return listener;
}

}  // namespace

LoopbackListener ListenOnLoopback(int port) {
  // Checked before the cast to uint16_t below, which would wrap 65536 to 0 and so bind an
  // arbitrary free port.
  if (port < 0 || port > 65535) return Failed(EINVAL);
  platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.IsValid()) return Failed(errno);
  const int on = 1;
  // Set before bind, which is the call that consults it.
  if (setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return Failed(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Failed(errno);
  if (listen(socket.get(), kBacklog) != 0) return Failed(errno);
  // With port 0 the kernel chooses the port, so the real number is read back from the socket into
  // `address`.
  socklen_t length = sizeof address;
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return Failed(errno);
  LoopbackListener listener;
  listener.port = ntohs(address.sin_port);
  listener.socket = std::move(socket);
  return listener;
}

std::string ListenFailureText(int port, int error) {
  const std::string where = "127.0.0.1 port " + std::to_string(port);
  if (error == EADDRINUSE) {
    return where + " is already in use (is another chmsearch serve running?); choose another with --port, "
                   "or --port 0 for any free port";
  }
  if (error == EACCES) return "not allowed to listen on " + where + "; ports below 1024 need privileges";
  return "cannot listen on " + where + ": " + std::strerror(error);
}

}  // namespace viewer

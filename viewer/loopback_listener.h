// The server's listening socket on 127.0.0.1.
//
// A port another program already listens on is refused: the socket does not ask
// for SO_REUSEPORT, with which a second server would share the port and the kernel
// would hand each new connection to either. It does ask for SO_REUSEADDR, which on
// Linux never lets two sockets listen on one port; it only lets a server that was
// just stopped listen again on its port while connections it closed linger in
// TIME_WAIT.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace viewer {

struct LoopbackListener {
  platform::UniqueFd socket;  // non-blocking; invalid when listening failed
  int port = 0;               // the port bound, when `port` 0 asked for any
  int error = 0;              // errno of the step that failed
};

LoopbackListener ListenOnLoopback(int port);

// Why listening on `port` failed, in words for the person who started the server.
std::string ListenFailureText(int port, int error);

}  // namespace viewer

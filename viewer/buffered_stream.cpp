/*
 * Serves a request from memory and gathers its answer, sending only as much as the socket takes
 * without waiting. Both buffers keep an offset of what is used up instead of erasing from the
 * front. After the answer, TakeUnsent and TakeUnread move the remainders out and leave their
 * buffers empty, except that a broken stream yields no unsent output.
 */
#include "viewer/buffered_stream.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace viewer {
namespace {

// Past this much unsent output a large file goes out while the rest is still being
// written, so that it is not held twice in memory.
constexpr std::size_t kFlushThreshold = 256 * 1024;

}  // namespace

// Returns 0 once the input is used up, which readers take as the end of the stream.
ssize_t BufferedStream::read(char* ptr, size_t size) {
  const std::size_t count = std::min(size, input_.size() - readOffset_);
  std::memcpy(ptr, input_.data() + readOffset_, count);
  readOffset_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t BufferedStream::write(const char* ptr, size_t size) {
  if (broken_) return -1;
  output_.append(ptr, size);
  if (output_.size() - sentOffset_ >= kFlushThreshold) Flush();
  // Success means the bytes were stored, not sent; only a failed socket turns it into -1.
  return broken_ ? -1 : static_cast<ssize_t>(size);
}

void BufferedStream::Flush() {
  while (!broken_ && sentOffset_ < output_.size()) {
    const ssize_t sent =
        ::send(socket_, output_.data() + sentOffset_, output_.size() - sentOffset_, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      sentOffset_ += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The socket's buffer is full: the rest stays in output_ from sentOffset_ on, and the stream
      // is not broken.
      break;
    } else {
      broken_ = true;
    }
  }
  if (sentOffset_ == output_.size()) {
    output_.clear();
    sentOffset_ = 0;
  }
}

std::string BufferedStream::TakeUnsent() {
  if (broken_) return {};
  std::string unsent = output_.substr(sentOffset_);
  output_.clear();
  sentOffset_ = 0;
  return unsent;
}

std::string BufferedStream::TakeUnread() {
  std::string unread = input_.substr(readOffset_);
  input_.clear();
  readOffset_ = 0;
  return unread;
}

void BufferedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  ip = peer_.remoteIp;
  port = peer_.remotePort;
}

void BufferedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  ip = peer_.localIp;
  port = peer_.localPort;
}

}  // namespace viewer

// Finds where one HTTP request ends in the bytes a connection has sent so far,
// within bounds: the server reads a request whole, on its own thread, before any
// worker sees it, so a client that sends slowly or without end holds only its
// own buffer, never a worker.
#pragma once

#include <cstddef>
#include <string_view>

namespace viewer {

struct RequestLimits {
  std::size_t maxHeadBytes = 16 * 1024;  // request line and header lines, with their ends
  std::size_t maxHeadLines = 100;        // request line and header lines
  std::size_t maxBodyBytes = 64 * 1024;  // the viewer takes no uploads
};

enum class RequestScan {
  kIncomplete,       // more bytes are needed
  kComplete,         // `requestBytes` bytes hold the head and its body
  kHeadTooLarge,     // more head bytes or lines than the limits allow
  kBodyTooLarge,     // a Content-Length beyond the limit
  kUnsupportedBody,  // a body of unknown length (Transfer-Encoding)
  kMalformed,        // a Content-Length that is no number
};

// Scans a connection's buffered bytes, resuming where the last call stopped, so
// that a request that arrives a byte at a time costs linear time in all.
class RequestHeadScanner {
 public:
  explicit RequestHeadScanner(const RequestLimits& limits = {}) : limits_(limits) {}

  // `buffered` is everything the connection has sent since the request began; it
  // only grows between calls.
  RequestScan Scan(std::string_view buffered);
  // With kComplete: the length of the request, head and body.
  std::size_t RequestBytes() const { return headBytes_ + bodyBytes_; }
  // Forgets the request, for the next one on the connection.
  void Reset() { *this = RequestHeadScanner(limits_); }

 private:
  RequestScan ScanBody(std::string_view head);

  RequestLimits limits_;
  std::size_t scanned_ = 0;
  std::size_t lineStart_ = 0;
  std::size_t lines_ = 0;
  std::size_t headBytes_ = 0;  // non-zero once the head's end is found
  std::size_t bodyBytes_ = 0;
};

// The request target of a request head's first line ("/api/search?q=a" of
// "GET /api/search?q=a HTTP/1.1"); empty when the line has no target.
std::string_view RequestTarget(std::string_view head);

}  // namespace viewer

/*
 * Sets the headers shared by responses and checks the Host header against this server's loopback
 * names and port.
 */
#include "viewer/security_headers.h"

#include <httplib.h>

#include <string_view>

namespace viewer {

void AddCommonHeaders(httplib::Response& response) {
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
}

bool IsLocalHost(const httplib::Request& request, int port) {
  if (!request.has_header("Host")) return false;
  const std::string host = request.get_header_value("Host");
  const std::string suffix = ":" + std::to_string(port);
  // The colon is part of the suffix, so port 80 does not match "localhost:1080"; a bare ":80" has
  // no name and fails.
  if (host.size() <= suffix.size() || !host.ends_with(suffix)) return false;
  const std::string_view name = std::string_view(host).substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || name == "localhost";
}

}  // namespace viewer

/*
 * Sets two fixed protective headers on responses and tests whether a request was addressed to this
 * server by a loopback name.
 */
#include "cli/serve/security_headers.h"

#include <httplib.h>

namespace cli::serve {

void AddCommonHeaders(httplib::Response& response) {
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
}

// With port 8080, "localhost:8080" passes; a missing Host or a bare "localhost" fails.
bool IsLocalHost(const httplib::Request& request, int port) {
  if (!request.has_header("Host")) return false;
  const std::string host = request.get_header_value("Host");
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

}  // namespace cli::serve

// The response headers that keep the viewer's origin to itself.
//
// The viewer page runs only its own script and style files. Topic pages are the
// help file's own content: they may run their inline scripts, but in a sandbox
// with an origin of their own (no "allow-same-origin"), so they cannot reach into
// the viewer page or read its API, and they load nothing from beyond the viewer's
// origin. Topic pages may frame pages of their own set: a frame-ancestors list
// could not name the sandboxed page above them, whose origin is opaque, so topics
// carry none (they are reached only with the viewer's cookie or key). Links a page
// opens in a new tab leave the sandbox, so that sites on the web work there.
#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace viewer {

inline constexpr std::string_view kViewerPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "frame-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

inline constexpr std::string_view kTopicPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self' data:; object-src 'none'; base-uri 'self'; "
    "form-action 'none'; sandbox allow-scripts allow-popups allow-popups-to-escape-sandbox allow-modals";

// Headers every response carries.
void AddCommonHeaders(httplib::Response& response);

// True when the request names this server by its loopback address or "localhost"
// and `port`: a page of another site that had its host name re-pointed at
// 127.0.0.1 sends its own name and is refused.
bool IsLocalHost(const httplib::Request& request, int port);

}  // namespace viewer

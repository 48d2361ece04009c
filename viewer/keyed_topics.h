// Topic pages under a path that carries a key.
//
// A topic page runs in a sandbox with an origin of its own, and a browser treats
// every request such a page makes (its images and style sheets, a link followed
// inside the frame) as coming from another site: it sends no SameSite cookie with
// them. So the cookie admits only the viewer page's own request for a topic,
// which is sent on to the same topic below "/key/<key>"; the page's relative
// references then resolve below that path and carry the key with them, and the
// links the server writes into the page ("/topic/...") are given the same prefix.
//
// The key is a secret of its own, not the access token: the page's scripts can
// read their own address, and the key opens topic pages alone, not the API.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "viewer/access_token.h"

namespace viewer {

inline constexpr std::string_view kKeyedTopicRoot = "/key/";

// "/key/<key>": put before "/topic/..." paths.
std::string KeyedTopicPrefix(const AccessToken& key);

// "/topic/..." of a request path "/key/<key>/topic/..."; empty when the path is not
// of that form or its key does not match.
std::optional<std::string> UnkeyedTopicPath(std::string_view path, const AccessToken& key);

// `html` with `prefix` put before every topic URL the server wrote as an attribute
// value or CSS url() ("/topic/" right after «=», a quote or «(», spaces between).
std::string KeyTopicLinks(std::string_view html, std::string_view prefix);

}  // namespace viewer

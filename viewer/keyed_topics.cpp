/*
 * Adds the key to topic paths on the way out and checks and strips it on the way in. Both
 * directions rely on the same root and on "/topic/" following the key directly.
 */
#include "viewer/keyed_topics.h"

#include "viewer/topic_address.h"

namespace viewer {
std::string KeyedTopicPrefix(const AccessToken& key) {
  return std::string(kKeyedTopicRoot) + key.Value();
}

std::optional<std::string> UnkeyedTopicPath(std::string_view path, const AccessToken& key) {
  if (!path.starts_with(kKeyedTopicRoot)) return std::nullopt;
  path.remove_prefix(kKeyedTopicRoot.size());
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos || !key.Matches(path.substr(0, slash))) return std::nullopt;
  // The slash stays, since kTopicPrefix begins with it.
  path.remove_prefix(slash);
  if (!path.starts_with(kTopicPrefix)) return std::nullopt;
  return std::string(path);
}

std::string KeyTopicLinks(std::string_view html, std::string_view prefix) {
  std::string out;
  out.reserve(html.size());
  std::size_t copied = 0;
  for (std::size_t at = html.find(kTopicPrefix); at != std::string_view::npos; at = html.find(kTopicPrefix, at + 1)) {
    if (!StartsUrlValue(html.substr(0, at))) continue;
    out.append(html.substr(copied, at - copied));
    out.append(prefix);
    // The topic URL itself is not copied yet; the next append starts with it, right behind the
    // prefix.
    copied = at;
  }
  out.append(html.substr(copied));
  return out;
}

}  // namespace viewer

/*
 * Copies a page, putting the file's own topic path in place of each compiled-help scheme that
 * starts a URL value, and copies the text between matches in whole runs.
 */
#include "viewer/chm_link_rewriter.h"

#include "viewer/topic_address.h"

namespace viewer {
std::string RewriteChmLinks(std::string_view html, std::size_t fileIndex) {
  const std::string replacement = std::string(kTopicPrefix) + std::to_string(fileIndex) + "/";
  std::string out;
  out.reserve(html.size());
  std::size_t copied = 0;
  for (std::size_t at = 0; at < html.size(); ++at) {
    const char c = html[at];
    if (c != 'm' && c != 'M' && c != 'i' && c != 'I') continue;
    const std::size_t length = ChmSchemeLength(html.substr(at));
    if (length == 0 || !StartsUrlValue(html.substr(0, at))) continue;
    out.append(html.substr(copied, at - copied));
    out.append(replacement);
    // The loop's own ++at adds the last step: a scheme of length 7 at index 10 leaves `at` at 16
    // and `copied` at 17.
    at += length - 1;
    copied = at + 1;
  }
  out.append(html.substr(copied));
  return out;
}

}  // namespace viewer

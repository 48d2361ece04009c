/*
 * Joins and splits URLs as plain UTF-16 text. Both builders go through one helper and differ only
 * in the separator, and nothing is escaped on the way in.
 */
#include "engine/msits_url.h"

#include "platform/wide_string.h"

namespace msits_url {
namespace {

constexpr std::u16string_view kSeparator = u"::";
// What a result URL has between the CHM file path and the topic path.
constexpr std::u16string_view kTopicSeparator = u"::/";

std::u16string Joined(std::u16string_view chmPath, std::u16string_view separator, std::u16string_view path) {
  std::u16string url;
  url.reserve(kPrefix.size() + chmPath.size() + separator.size() + path.size());
  url.append(kPrefix).append(chmPath).append(separator).append(path);
  return url;
}

}  // namespace

std::u16string Build(std::u16string_view chmPath, std::u16string_view pathInFile) {
  return Joined(chmPath, kSeparator, pathInFile);
}

std::u16string BuildForTopic(std::u16string_view chmPath, std::u16string_view topicPath) {
  return Joined(chmPath, kTopicSeparator, topicPath);
}

bool Split(const std::u16string& url, std::u16string& chmPath, std::u16string& topicPath) {
  const std::u16string u = platform::Trim(url);
  if (u.empty()) return false;
  const size_t b = u.find(kSeparator);
  if (b == std::u16string::npos || b == 0) return false;
  std::u16string path = u.substr(0, b);
  // The space left in place of the prefix is trimmed off below: "mk:@MSITStore:/a%20b.chm::/x.htm"
  // gives "/a b.chm" and "x.htm".
  platform::ReplaceAll(path, kPrefix, u" ");
  platform::ReplaceAll(path, u"%20", u" ");
  chmPath = platform::Trim(path);
  // After "::" and the one character that follows it.
  const size_t topicStart = b + kSeparator.size() + 1;
  // For "a::" the start would be 4 in a string of 3, where substr throws, so a URL ending at the
  // separator gets an empty topic path.
  topicPath = topicStart <= u.size() ? platform::Trim(std::u16string_view(u).substr(topicStart)) : std::u16string();
  return true;
}

}  // namespace msits_url

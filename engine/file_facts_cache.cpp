/*
 * Keeps topic counts in a plain vector searched from the front, asking for the file's identity by
 * path at each call. A count whose file has changed is passed over on lookup and stays until the
 * next store for the same path and fallback replaces it.
 */
#include "engine/file_facts_cache.h"

#include <algorithm>

std::optional<int32_t> FileFactsCache::TopicCount(const std::string& nativePath,
                                                  const std::u16string& fallbackSitemap) const {
  platform::FileIdentity now;
  if (!platform::IdentityOfPath(nativePath, now)) return std::nullopt;
  for (const TopicCountFact& fact : topicCounts_) {
    if (fact.path == nativePath && fact.fallbackSitemap == fallbackSitemap && fact.identity == now) return fact.count;
  }
  return std::nullopt;
}

void FileFactsCache::AddTopicCount(const std::string& nativePath, const std::u16string& fallbackSitemap,
                                   const platform::FileIdentity& readFrom, int32_t count) {
  platform::FileIdentity now;
  if (!platform::IdentityOfPath(nativePath, now) || now != readFrom) return;
  // A file's earlier versions are of no more use.
  std::erase_if(topicCounts_, [&](const TopicCountFact& fact) {
    return fact.path == nativePath && fact.fallbackSitemap == fallbackSitemap;
  });
  // Assigning a fresh object drops the container verdicts along with the counts. Re-reading a
  // known file at the limit does not trigger this, as its old entry was erased just above.
  if (topicCounts_.size() >= kMaxFiles) *this = FileFactsCache();
  topicCounts_.push_back({nativePath, fallbackSitemap, readFrom, count});
}

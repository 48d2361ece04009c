#include "engine/own_index_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "fts/page_words.h"
#include "topics/chm_intruder.h"

namespace {

constexpr uint64_t kTopicEntryBytes = 16;
// Beyond this many topics a topic table is damaged: real files have tens of
// thousands at most.
constexpr uint64_t kMostTopics = uint64_t{1} << 22;
constexpr uint32_t kProgressEvery = 256;

struct TopicPage {
  uint32_t topic = 0;
  chmUnitInfo page{};
};

// A topic's path may name a place in its page («page.htm#part»).
std::u16string PagePath(const std::u16string& topicPath) {
  const size_t fragment = topicPath.find(u'#');
  return fragment == std::u16string::npos ? topicPath : topicPath.substr(0, fragment);
}

}  // namespace

std::optional<OwnIndex> BuildOwnIndex(const CHMFile& file, const OwnIndexProgress& progress) {
  TopicTableUnits units;
  if (!file.IsOpen() || !ResolveTopicTables(file, units)) return std::nullopt;
  const uint64_t topicCount = std::min<uint64_t>(units.topics.length / kTopicEntryBytes, kMostTopics);
  TopicTables tables(file, units);
  tables.ReadAllPieces();
  std::vector<TopicPage> pages;
  pages.reserve(static_cast<size_t>(topicCount));
  ResolvedTopic resolved;
  for (uint64_t topic = 0; topic < topicCount; ++topic) {
    if (!tables.ReadOnce(topic, resolved)) continue;
    TopicPage page;
    page.topic = static_cast<uint32_t>(topic);
    if (CHMIntruder::FindPage(file, PagePath(resolved.path), page.page)) pages.push_back(page);
  }
  // In storage order, each frame of the compressed section is decoded once.
  std::stable_sort(pages.begin(), pages.end(), [](const TopicPage& a, const TopicPage& b) {
    return a.page.space != b.page.space ? a.page.space < b.page.space : a.page.start < b.page.start;
  });
  // Topics that lead to one page («page.htm», «page.htm#part») share its words: the
  // page is indexed once, under its first topic, as compilers index it. Indexed
  // under each, its words would count once for every topic that names it.
  pages.erase(std::unique(pages.begin(), pages.end(),
                          [](const TopicPage& a, const TopicPage& b) {
                            return a.page.space == b.page.space && a.page.start == b.page.start &&
                                   a.page.length == b.page.length;
                          }),
              pages.end());
  const PageWordSplitter splitter(file.GetLcid());
  OwnIndexBuilder builder;
  const auto total = static_cast<uint32_t>(pages.size());
  for (uint32_t done = 0; done < total; ++done) {
    const chmUnitInfo& page = pages[done].page;
    const std::string bytes = file.RetrieveBytes(page, 0, std::min<uint64_t>(page.length, CHMIntruder::kMaxTopicBytes));
    const PageWords words = splitter.Split(DecodePageBytes(bytes, file.GetLcid()));
    builder.AddTopic(pages[done].topic, words.title, words.body);
    if (progress && done % kProgressEvery == 0) progress(done, total);
  }
  if (progress) progress(total, total);
  return builder.Finish(static_cast<uint32_t>(topicCount), file.GetIdentity());
}

#include "engine/own_index_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "engine/own_index_cache.h"
#include "topics/page_words.h"
#include "platform/wide_string.h"
#include "topics/chm_intruder.h"

namespace {

// Beyond this many topics a topic table is damaged: real files have tens of
// thousands at most.
constexpr uint64_t kMostTopics = uint64_t{1} << 22;
constexpr uint32_t kProgressEvery = 256;
// A page's title stands at its top.
constexpr uint64_t kListedTitleBytes = 8 * 1024;

struct TopicPage {
  uint32_t topic = 0;
  chmUnitInfo page{};
};

// Every topic of the topic table, with its page.
std::vector<TopicPage> TablePages(const CHMFile& file, const TopicTableUnits& units, uint64_t topicCount) {
  TopicTables tables(file, units);
  tables.ReadAllPieces();
  std::vector<TopicPage> pages;
  pages.reserve(static_cast<size_t>(topicCount));
  ResolvedTopic resolved;
  for (uint64_t topic = 0; topic < topicCount; ++topic) {
    if (!tables.ReadOnce(topic, resolved)) continue;
    TopicPage page;
    page.topic = static_cast<uint32_t>(topic);
    if (CHMIntruder::FindTopicPage(file, resolved.path, page.page)) pages.push_back(page);
  }
  return pages;
}

bool IsPageName(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = platform::ToLower(std::string_view(path).substr(dot));
  return extension == ".htm" || extension == ".html";
}

int CollectPage(chmFile*, chmUnitInfo* unit, void* context) {
  const std::string path = unit->path;
  if (unit->length > 0 && !path.empty() && path.front() == '/' && IsPageName(path)) {
    static_cast<std::vector<chmUnitInfo>*>(context)->push_back(*unit);
  }
  return CHM_ENUMERATOR_CONTINUE;
}

// A file without a topic table (compiled without full-text search): every page it
// holds is a topic, titled by its <title>, or by its path where it has none.
std::vector<TopicPage> ListedPages(const CHMFile& file, const PageWordSplitter& splitter, OwnIndexBuilder& builder) {
  std::vector<chmUnitInfo> units;
  file.EnumerateObjects(CollectPage, &units);
  if (units.size() > kMostTopics) units.resize(kMostTopics);
  std::vector<TopicPage> pages;
  for (const chmUnitInfo& unit : units) {
    // As the topic tables name pages: without the leading "/".
    const std::u16string path = file.DecodeText(unit.path + 1);
    const std::string bytes = file.RetrieveBytes(unit, 0, std::min<uint64_t>(unit.length, kListedTitleBytes));
    std::u16string title = splitter.PageTitle(DecodePageBytes(bytes, file.GetLcid()));
    if (title.empty()) title = path.substr(path.rfind(u'/') + 1);
    pages.push_back({builder.ListTopic(title, path), unit});
  }
  return pages;
}

}  // namespace

std::optional<OwnIndex> BuildOwnIndex(const CHMFile& file, const OwnIndexProgress& progress) {
  if (!file.IsOpen()) return std::nullopt;
  const PageWordSplitter splitter(file.GetLcid());
  OwnIndexBuilder builder;
  TopicTableUnits units;
  const bool tables = ResolveTopicTables(file, units);
  const uint64_t tableTopics = tables ? std::min<uint64_t>(TopicCountOf(units), kMostTopics) : 0;
  std::vector<TopicPage> pages = tables ? TablePages(file, units, tableTopics) : ListedPages(file, splitter, builder);
  if (pages.empty()) return std::nullopt;
  const uint64_t topicCount = tables ? tableTopics : pages.size();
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

std::optional<OwnIndex> FindOrBuildOwnIndex(const CHMFile& file, const OwnIndexCache* cache, bool build,
                                            const OwnIndexProgress& progress, OwnIndexSource& source) {
  source = OwnIndexSource::kNone;
  if (cache != nullptr) {
    if (std::optional<OwnIndex> kept = cache->Find(file.GetIdentity())) {
      source = OwnIndexSource::kCache;
      return kept;
    }
  }
  if (!build) return std::nullopt;
  std::optional<OwnIndex> built = BuildOwnIndex(file, progress);
  if (!built) return std::nullopt;
  const bool kept = cache != nullptr && platform::DescriptorIsVersion(file.GetDescriptor(), file.GetIdentity()) &&
                    cache->Store(*built);
  source = kept ? OwnIndexSource::kBuilt : OwnIndexSource::kBuiltNotKept;
  return built;
}

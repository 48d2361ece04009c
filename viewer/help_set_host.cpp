#include "viewer/help_set_host.h"

#include "chmfile.h"
#include "viewer/topic_address.h"
#include "engine/chm_access_guard.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace cli::serve {
namespace {

// Larger internal files are not served: a page, image or style sheet of a help
// file is far smaller, and the whole file is held in memory while it is sent.
constexpr uint64_t kMaxServedBytes = 64u << 20;

}  // namespace

HelpSetHost::HelpSetHost()
    : searchEngine(std::make_unique<CHMParser>()), fileEngine(std::make_unique<CHMParser>()) {}

HelpSetHost::~HelpSetHost() = default;

bool HelpSetHost::Open(const std::string& chmPath, const std::string& synonymsPath) {
  std::scoped_lock lock(searchMutex, fileMutex);
  if (!searchEngine->SetSearchSet(platform::Utf8ToUtf16(chmPath))) return false;
  info = searchEngine->GetChmInfo();
  searchEngine->LoadSynonyms(info.lcid, platform::Utf8ToUtf16(synonymsPath));
  std::vector<std::u16string> paths;
  for (const CHMParser::SEARCHSETINFO& element : searchEngine->GetSearchSet()) paths.push_back(element.chmPath);
  files = HelpSetFiles(std::move(paths));
  ChmAccessGuard guard(*fileEngine);
  ReadFileTitles();
  contents = ReadContentsTree(files, &checkedContainers);
  return true;
}

// Through the host's own container checks, which reading the contents tree and the
// pages then reuse: each file is checked once, not once more for its title.
void HelpSetHost::ReadFileTitles() {
  fileTitles.clear();
  for (std::size_t i = 0; i < files.Count(); ++i) {
    CHMFile file;
    fileTitles.push_back(file.Open(files.Path(i), &checkedContainers) ? file.GetTitle() : std::u16string());
  }
}

std::vector<RESULTS_SET> HelpSetHost::Search(const std::u16string& query, uint32_t flags) {
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = query;
  attributes.flags = flags & info.supportedFlags;
  std::vector<RESULTS_SET> results;
  std::lock_guard lock(searchMutex);
  searchEngine->Search(attributes, results);
  return results;
}

std::optional<std::string> HelpSetHost::ReadFile(std::size_t fileIndex, const std::string& innerPath) {
  if (fileIndex >= files.Count()) return std::nullopt;
  std::lock_guard lock(fileMutex);
  ChmAccessGuard guard(*fileEngine);
  CHMFile file;
  if (!file.Open(files.Path(fileIndex), &checkedContainers)) return std::nullopt;
  chmUnitInfo unit{};
  if (!file.ResolveObject(platform::Utf8ToUtf16(innerPath), unit)) return std::nullopt;
  if (unit.length > kMaxServedBytes) return std::nullopt;
  std::string bytes = file.RetrieveBytes(unit, 0, unit.length);
  // A damaged file may give back less than its directory claims.
  if (bytes.size() != unit.length) return std::nullopt;
  return bytes;
}

std::string HelpSetHost::TopicUrlOf(const std::u16string& msitsUrl) const {
  std::u16string chmPath;
  std::u16string topicPath;
  if (!CHMParser::SplitResultUrl(msitsUrl, chmPath, topicPath)) return {};
  const std::optional<std::size_t> index = files.IndexOfPath(chmPath);
  if (!index) return {};
  const std::string reference = platform::Utf16ToUtf8(topicPath);
  const ReferenceParts parts = SplitReferenceSuffix(reference);
  const std::optional<std::string> inner = NormalizeInnerPath(parts.path);
  return inner ? TopicUrl(*index, *inner, parts.suffix) : std::string();
}

}  // namespace cli::serve

#include "viewer/help_set_host.h"

#include <algorithm>
#include <thread>

#include "chmfile.h"
#include "engine/chm_parser.h"
#include "engine/own_index_cache.h"
#include "engine/own_index_shelf.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "viewer/allocator_tuning.h"
#include "viewer/topic_address.h"
#include "viewer/viewer_json.h"

namespace viewer {
namespace {

// Larger internal files are not served: a page, image or style sheet of a help
// file is far smaller, and the whole file is held in memory while it is sent.
constexpr uint64_t kMaxServedBytes = 64u << 20;

constexpr std::size_t kMinConcurrency = 2;
constexpr std::size_t kMaxConcurrency = 8;

}  // namespace

std::size_t HelpSetHost::DefaultConcurrency() {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp(cores / 2, kMinConcurrency, kMaxConcurrency);
}

HelpSetHost::HelpSetHost(std::size_t concurrency) {
  concurrency = std::max<std::size_t>(concurrency, 1);
  for (std::size_t i = 0; i < concurrency; ++i) {
    searchEngines_.Add(std::make_unique<CHMParser>());
    fileReaders_.Add(std::make_unique<FileReader>());
  }
}

HelpSetHost::~HelpSetHost() {
  stopIndexing_ = true;
  if (indexThread_.joinable()) indexThread_.join();
}

bool HelpSetHost::Open(const std::string& chmPath, const std::string& synonymsPath) {
  if (!OpenSearchEngines(platform::Utf8ToUtf16(chmPath), platform::Utf8ToUtf16(synonymsPath))) return false;
  std::vector<std::u16string> paths;
  for (const CHMParser::SEARCHSETINFO& element : searchEngines_.Slots().front()->GetSearchSet()) {
    paths.push_back(element.chmPath);
  }
  files_ = HelpSetFiles(std::move(paths));
  EnginePool<FileReader>::Lease reader = fileReaders_.Acquire();
  AccessLock::Guard guard(reader->lock);
  ReadFileTitles(reader->checkedContainers);
  contents_ = ReadContentsTree(files_, &reader->checkedContainers);
  contentsJsonText_ = JsonText(ContentsJson(contents_.nodes));
  keywordIndex_ = ReadKeywordIndex(files_, &reader->checkedContainers);
  StartIndexing();
  return true;
}

// The set is the one the search engines found: the indexer needs its files only.
void HelpSetHost::StartIndexing() {
  indexer_ = std::make_unique<CHMParser>();
  indexer_->SetOwnIndexShelf(ownIndexes_);
  indexer_->SetOwnIndexCache(indexCache_);
  indexing_ = true;
  indexThread_ = std::thread([this] {
    indexer_->PrepareOwnIndexes(files_.Paths(), [this] { return stopIndexing_.load(); });
    indexing_ = false;
  });
}

void HelpSetHost::WaitForIndexing() {
  if (indexThread_.joinable()) indexThread_.join();
}



// Every engine builds the set itself: an engine's search set is its own, and a
// help set is found in milliseconds.
bool HelpSetHost::OpenSearchEngines(const std::u16string& chmPath, const std::u16string& synonymsPath) {
  ownIndexes_ = std::make_shared<OwnIndexShelf>();
  indexCache_ = OwnIndexCache::OpenDefault();
  for (const std::unique_ptr<CHMParser>& engine : searchEngines_.Slots()) {
    // Indexes of our own come from the thread that builds them: a search meanwhile
    // passes over the files not ready and says so.
    engine->SetOwnIndexShelf(ownIndexes_);
    engine->SetOwnIndexCache(indexCache_);
    engine->BuildOwnIndexesOnDemand(false);
    // The server searches the same files many times: each file's container check
    // and topic count are kept until the file changes.
    engine->KeepFileFacts(true);
    if (!engine->SetSearchSet(chmPath)) return false;
    info_ = engine->GetChmInfo();
    engine->LoadSynonyms(info_.lcid, synonymsPath);
  }
  return true;
}

// Through the host's own container checks, which reading the contents tree and the
// pages then reuse: each file is checked once, not once more for its title.
void HelpSetHost::ReadFileTitles(CheckedContainers& checkedContainers) {
  fileTitles_.clear();
  for (std::size_t i = 0; i < files_.Count(); ++i) {
    CHMFile file;
    fileTitles_.push_back(file.Open(files_.Path(i), &checkedContainers) ? file.GetTitle() : std::u16string());
  }
}

std::vector<RESULTS_SET> HelpSetHost::Search(const std::u16string& query, uint32_t flags, std::size_t maxResults,
                                             std::size_t& totalHits, std::vector<std::size_t>* beingIndexed) {
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = query;
  // Prefix matching works in every language, as the tool offers it; the language
  // decides only about the other flags.
  attributes.flags = flags & (info_.supportedFlags | SEARCH_PREFIX_MATCH);
  std::vector<RESULTS_SET> results;
  totalHits = 0;
  {
    EnginePool<CHMParser>::Lease engine = searchEngines_.Acquire();
    engine->SearchTop(std::move(attributes), maxResults, results, totalHits);
    if (beingIndexed != nullptr) {
      beingIndexed->clear();
      for (const std::u16string& path : engine->FilesBeingIndexed()) {
        if (const std::optional<std::size_t> index = files_.IndexOfPath(path)) beingIndexed->push_back(*index);
      }
    }
  }
  if (totalHits >= kLargeSearchHits) ReturnFreedMemory();
  return results;
}

std::vector<RESULTS_SET> HelpSetHost::Search(const std::u16string& query, uint32_t flags) {
  std::size_t totalHits = 0;
  return Search(query, flags, 0, totalHits);
}

std::vector<FileCondition> HelpSetHost::CheckFiles() {
  EnginePool<FileReader>::Lease reader = fileReaders_.Acquire();
  AccessLock::Guard guard(reader->lock);
  reader->readableAs.resize(files_.Count());
  std::vector<FileCondition> conditions;
  for (std::size_t i = 0; i < files_.Count(); ++i) conditions.push_back(CheckFile(i, *reader));
  return conditions;
}

// A file the path still leads to unchanged is as readable as it was: a change of
// its bytes, size, permissions or owner gives it another identity. A file is
// remembered readable only when it did not change while it was checked.
FileCondition HelpSetHost::CheckFile(std::size_t fileIndex, FileReader& reader) {
  const std::string native = platform::PathToNative(files_.Path(fileIndex));
  std::optional<platform::FileIdentity>& readableAs = reader.readableAs[fileIndex];
  platform::FileIdentity before;
  const bool named = platform::IdentityOfPath(native, before);
  if (named && readableAs == before) return FileCondition::kReadable;
  readableAs.reset();
  const FileCondition condition = CheckHelpFile(files_.Path(fileIndex), &reader.checkedContainers);
  platform::FileIdentity after;
  if (condition == FileCondition::kReadable && named && platform::IdentityOfPath(native, after) && after == before) {
    readableAs = before;
  }
  return condition;
}

std::optional<std::string> HelpSetHost::ReadFile(std::size_t fileIndex, const std::string& innerPath) {
  if (fileIndex >= files_.Count()) return std::nullopt;
  EnginePool<FileReader>::Lease reader = fileReaders_.Acquire();
  AccessLock::Guard guard(reader->lock);
  CHMFile file;
  if (!file.Open(files_.Path(fileIndex), &reader->checkedContainers)) return std::nullopt;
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
  const std::optional<std::size_t> index = files_.IndexOfPath(chmPath);
  if (!index) return {};
  const std::string reference = platform::Utf16ToUtf8(topicPath);
  const ReferenceParts parts = SplitReferenceSuffix(reference);
  const std::optional<std::string> inner = NormalizeInnerPath(parts.path);
  return inner ? TopicUrl(*index, *inner, parts.suffix) : std::string();
}

}  // namespace viewer

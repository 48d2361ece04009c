// CHMParser's searches through an own index: the index kept for the file's version,
// or built from its pages now.
#include <algorithm>
#include <memory>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "engine/chm_parser.h"
#include "engine/own_index_build.h"
#include "engine/own_index_shelf.h"
#include "fts/location_decoder.h"
#include "fts/own_index.h"
#include "query/char_folder.h"
#include "query/keyword_info_arr.h"
#include "ranking/topic_info_arr.h"

void CHMParser::SetOwnIndexShelf(std::shared_ptr<OwnIndexShelf> shelf) {
  ownIndexShelf = shelf ? std::move(shelf) : std::make_shared<OwnIndexShelf>();
}

// Tries the shelf first, then the disk cache or a build. A null result is not put on the shelf, so
// the next call tries again.
std::shared_ptr<const OwnIndex> CHMParser::OwnIndexOf(const CHMFile& file) {
  const std::u16string& path = file.GetChmPath();
  if (!ownIndexShelf) ownIndexShelf = std::make_shared<OwnIndexShelf>();
  if (std::shared_ptr<const OwnIndex> kept = ownIndexShelf->Find(path, file.GetIdentity())) return kept;
  OwnIndexProgress progress;
  if (indexProgressObserver) {
    // Captures `path` by reference, which holds because the callback is used during this call
    // only, while `file` is alive.
    progress = [this, &path](uint32_t done, uint32_t total) { indexProgressObserver(path, done, total); };
  }
  OwnIndexSource source;
  std::optional<OwnIndex> found = FindOrBuildOwnIndex(file, ownIndexCache.get(), buildsOwnIndexes, progress, source);
  if (!found) return nullptr;
  // Shared ownership lets a search finish with its index even if Put replaces it on the shelf.
  auto index = std::make_shared<const OwnIndex>(std::move(*found));
  ownIndexShelf->Put(path, index);
  return index;
}

// Keeps one choice per path, reused only while both the file's identity and the index mode match.
// A stale one is overwritten in place, so new versions of a file do not lengthen the list.
IndexChoice CHMParser::ChooseIndexOf(const CHMFile& file) {
  const auto same = [&file](const KeptChoice& kept) { return kept.chmPath == file.GetChmPath(); };
  auto kept = std::find_if(indexChoices.begin(), indexChoices.end(), same);
  if (kept != indexChoices.end() && kept->identity == file.GetIdentity() && kept->mode == indexMode) {
    return kept->choice;
  }
  KeptChoice fresh{file.GetChmPath(), file.GetIdentity(), indexMode, ChooseIndex(file, indexMode)};
  if (kept == indexChoices.end()) return indexChoices.emplace_back(std::move(fresh)).choice;
  *kept = std::move(fresh);
  return kept->choice;
}

void CHMParser::PrepareOwnIndexes(const std::vector<std::u16string>& chmPaths, const std::function<bool()>& stop) {
  for (const std::u16string& chmPath : chmPaths) {
    // Asked between files only: a build under way runs to its end.
    if (stop && stop()) return;
    // Taken anew for each file, so that others can get in between builds. Declared before `file`,
    // so the file is closed before the lock is given up.
    AccessLock::Guard guard(accessLock);
    CHMFile file;
    if (!file.Open(chmPath, KeptContainerVerdicts())) continue;
    // The result can be dropped because OwnIndexOf leaves the index on the shelf.
    if (ChooseIndexOf(file).own) OwnIndexOf(file);
  }
}

bool CHMParser::SearchOwnIndex(const CHMFile& file, const CSQKeywordInfoArr& keywords, CSRTopicInfoArr& topics,
                               KeptTopicTables* keptTables, const std::function<void()>& onFirstTopic) {
  const std::shared_ptr<const OwnIndex> index = OwnIndexOf(file);
  TopicTableUnits units;
  // With building turned off, a missing index is no failure: the path is noted, and the search
  // succeeds without topics from this file.
  if (index == nullptr && !buildsOwnIndexes) {
    filesBeingIndexed.push_back(file.GetChmPath());
    return true;
  }
  if (index == nullptr) return false;
  // An index over a file without topic tables lists its topics itself.
  std::optional<TopicTables> tables;
  if (!index->ListsTopics()) {
    if (!ResolveTopicTables(file, units)) return false;
    tables.emplace(file, units, keptTables);
    if (onFirstTopic) tables->OnFirstTopic(onFirstTopic);
  } else if (onFirstTopic) {
    onFirstTopic();
  }
  const int32_t count = keywords.GetCount();
  // The tables made above serve every keyword, and each search is told its position and the number
  // of keywords. Without keywords nothing is added and the result is still true.
  for (int32_t i = 0; i < count; ++i) {
    index->Search(IndexKeyword(keywords.GetWord(i), *charFolder), searchFlags, tables ? &*tables : nullptr, topics,
                  {i, count});
  }
  return true;
}

// Takes the lock and opens the file itself; the overload for an open file does neither, so its
// callers must.
std::optional<IndexChoice> CHMParser::ChooseIndexOf(const std::u16string& chmPath) {
  AccessLock::Guard guard(accessLock);
  CHMFile file;
  if (!file.Open(chmPath, KeptContainerVerdicts())) return std::nullopt;
  return ChooseIndexOf(file);
}

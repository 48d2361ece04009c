// CHMParser's searches through an own index: the index kept for the file's version,
// or built from its pages now.
#include <memory>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "engine/chm_parser.h"
#include "engine/own_index_build.h"
#include "engine/own_index_cache.h"
#include "fts/location_decoder.h"
#include "fts/own_index.h"
#include "query/char_folder.h"
#include "query/keyword_info_arr.h"
#include "ranking/topic_info_arr.h"

std::shared_ptr<const OwnIndex> CHMParser::OwnIndexOf(const CHMFile& file) {
  const std::u16string& path = file.GetChmPath();
  for (auto& [keptPath, kept] : ownIndexes) {
    if (keptPath != path) continue;
    if (kept.identity == file.GetIdentity()) return kept.index;
    kept.index.reset();
  }
  std::optional<OwnIndex> found = ownIndexCache ? ownIndexCache->Find(file.GetIdentity()) : std::nullopt;
  if (!found) {
    OwnIndexProgress progress;
    if (indexProgressObserver) {
      progress = [this, &path](uint32_t done, uint32_t total) { indexProgressObserver(path, done, total); };
    }
    found = BuildOwnIndex(file, progress);
    if (!found) return nullptr;
    // An index of a file that changed while it was read describes no version of it.
    if (ownIndexCache && platform::DescriptorIsVersion(file.GetDescriptor(), file.GetIdentity())) {
      ownIndexCache->Store(*found);
    }
  }
  auto index = std::make_shared<const OwnIndex>(std::move(*found));
  for (auto& [keptPath, kept] : ownIndexes) {
    if (keptPath == path) {
      kept = {file.GetIdentity(), index};
      return index;
    }
  }
  ownIndexes.push_back({path, {file.GetIdentity(), index}});
  return index;
}

bool CHMParser::SearchOwnIndex(const CHMFile& file, const CSQKeywordInfoArr& keywords, CSRTopicInfoArr& topics,
                               KeptTopicTables* keptTables, const std::function<void()>& onFirstTopic) {
  const std::shared_ptr<const OwnIndex> index = OwnIndexOf(file);
  TopicTableUnits units;
  if (index == nullptr || !ResolveTopicTables(file, units)) return false;
  TopicTables tables(file, units, keptTables);
  if (onFirstTopic) tables.OnFirstTopic(onFirstTopic);
  const int32_t count = keywords.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    index->Search(IndexKeyword(keywords.GetWord(i), *charFolder), searchFlags, tables, topics, {i, count});
  }
  return true;
}

std::optional<IndexChoice> CHMParser::ChooseIndexOf(const std::u16string& chmPath) {
  AccessLock::Guard guard(accessLock);
  CHMFile file;
  if (!file.Open(chmPath, KeptContainerVerdicts())) return std::nullopt;
  return ChooseIndex(file, indexMode);
}

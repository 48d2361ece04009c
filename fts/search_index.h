// Keyword lookups in the full-text index of one open CHM file.
//
// CHMFile::SearchIndex looks one keyword up on its own. A search looks every
// keyword of its query up in the same file, one after the other: an IndexSearch
// resolves the index and the topic tables once for all of them, and they share
// what the topic tables have read, so a topic that several keywords (or the many
// words of a prefix) lead to is resolved once. The results are the same.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "chm/topic_tables.h"

class CHMFile;
class CSRTopicInfoArr;

class IndexSearch {
 public:
  // `file` must stay open while the object is used. With `keptTables`, which must
  // outlive the object, the topic tables are read through it (TopicTables).
  explicit IndexSearch(const CHMFile& file, KeptTopicTables* keptTables = nullptr)
      : file_(&file), keptTables_(keptTables) {}

  // `hook` runs once, when a lookup first meets a topic (TopicTables::OnFirstTopic).
  void OnFirstTopic(std::function<void()> hook) { firstTopicHook_ = std::move(hook); }

  // Whether the index holds `keyword` (folded as a search folds it) as a whole word,
  // in titles or text: the lookup without its topics.
  bool HoldsWord(const std::u16string& keyword);
  // Whether the index holds any word at all.
  bool HoldsAnyWord();

  // What CHMFile::SearchIndex does with the same arguments.
  bool SearchIndex(const std::u16string& keyword, CSRTopicInfoArr& topicSet, int32_t keywordIndex,
                   int32_t keywordCount, uint32_t searchFlags);

 private:
  // Resolves the index and the topic tables on the first lookup; false when one
  // of them is missing.
  bool Prepare();

  const CHMFile* file_;
  KeptTopicTables* keptTables_;
  bool prepared_ = false;
  chmUnitInfo index_{};
  std::optional<TopicTables> tables_;
  std::function<void()> firstTopicHook_;
};

// What earlier searches of a CHM file read of its topic tables, handed to the next
// search of the same file: the decompressed pieces of the tables and the topics
// resolved through them. And what that search reads and resolves on its own, for
// its holder to keep in turn.
//
// Decompressing the tables and decoding each topic's strings are a large part of a
// search that meets thousands of topics, and both give the same for as long as the
// file stays the same. Which file version they belong to is the holder's business;
// here a piece is named by the place of its internal file in the content section
// and where in that file it begins, and a topic by its number, which is enough
// within one version.
//
// What was kept (TopicTablesKept) is shared and never changes, so a search reads it
// without a lock; one search's additions belong to that search (one thread).
#pragma once

#include <chm_lib.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chm/resolved_topic.h"

struct TablePieceKey {
  uint64_t space = 0;
  uint64_t unitStart = 0;
  uint64_t unitLength = 0;
  uint64_t pieceBegin = 0;

  auto operator<=>(const TablePieceKey&) const = default;
};

// The key of the piece of `unit` that begins at unit offset `pieceBegin`.
TablePieceKey KeyOfPiece(const chmUnitInfo& unit, uint64_t pieceBegin);

using TablePiece = std::shared_ptr<const std::string>;

// What is kept of one file version; made whole by KeptTopicTables::Merged and not
// changed after.
struct TopicTablesKept {
  std::map<TablePieceKey, TablePiece> pieces;
  // Topic number -> its record, null where none is kept.
  std::vector<const ResolvedTopic*> topics;
  // The records `topics` points into, in the batches searches added them in.
  std::vector<std::shared_ptr<const std::deque<ResolvedTopic>>> topicBatches;
  // The bytes of the pieces and records, as a holder's budget counts them.
  size_t bytes = 0;
};

class KeptTopicTables {
 public:
  // Topics numbered from this on are not kept: only a damaged file claims them.
  static constexpr uint64_t kMaxKeptTopics = uint64_t{1} << 20;

  // `kept` may be null: nothing was kept.
  explicit KeptTopicTables(std::shared_ptr<const TopicTablesKept> kept = nullptr) : kept_(std::move(kept)) {}

  // A piece kept before; null when none was.
  TablePiece FindPiece(const TablePieceKey& key) const;
  // A piece this search read from the file.
  void AddPiece(const TablePieceKey& key, TablePiece piece);

  // The record of `topic`, kept before or added by this search; null when neither.
  const ResolvedTopic* FindTopic(uint64_t topic) const;
  // A topic this search resolved, numbered below kMaxKeptTopics; the record
  // returned lives as long as this object.
  const ResolvedTopic* AddTopic(uint64_t topic, ResolvedTopic resolved);

  // Whether this search read or resolved anything that was not kept.
  bool HasAdditions() const { return !addedPieces_.empty() || !addedTopics_.empty(); }
  // `current` (may be null) with this search's additions, as a new whole; what
  // `current` holds already is not added again. Leaves this object without its
  // additions.
  std::shared_ptr<const TopicTablesKept> Merged(const TopicTablesKept* current);

 private:
  std::shared_ptr<const TopicTablesKept> kept_;
  std::map<TablePieceKey, TablePiece> addedPieces_;
  std::deque<ResolvedTopic> addedRecords_;
  std::unordered_map<uint64_t, ResolvedTopic*> addedTopics_;
};

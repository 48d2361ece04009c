/*
 * A search looks things up in the shared kept set and records what it had to read or resolve in
 * its own containers. FindTopic also sees those additions, while FindPiece sees only the kept set.
 * Merged copies the current set and moves the additions into the copy, so readers of the current
 * one are undisturbed.
 */
#include "chm/kept_topic_tables.h"

#include <utility>

namespace {

size_t BytesOf(const ResolvedTopic& topic) {
  return sizeof(ResolvedTopic) + (topic.title.capacity() + topic.path.capacity()) * sizeof(char16_t);
}

}  // namespace

TablePieceKey KeyOfPiece(const chmUnitInfo& unit, uint64_t pieceBegin) {
  return {static_cast<uint64_t>(unit.space), unit.start, unit.length, pieceBegin};
}

TablePiece KeptTopicTables::FindPiece(const TablePieceKey& key) const {
  if (!kept_) return nullptr;
  const auto found = kept_->pieces.find(key);
  return found == kept_->pieces.end() ? nullptr : found->second;
}

void KeptTopicTables::AddPiece(const TablePieceKey& key, TablePiece piece) {
  addedPieces_.emplace(key, std::move(piece));
}

const ResolvedTopic* KeptTopicTables::FindTopic(uint64_t topic) const {
  if (kept_ && topic < kept_->topics.size() && kept_->topics[topic] != nullptr) return kept_->topics[topic];
  if (addedTopics_.empty()) return nullptr;
  const auto found = addedTopics_.find(topic);
  return found == addedTopics_.end() ? nullptr : found->second;
}

const ResolvedTopic* KeptTopicTables::AddTopic(uint64_t topic, ResolvedTopic resolved) {
  // A deque's emplace_back leaves earlier elements in place, so the record pointers already handed
  // out stay valid.
  ResolvedTopic* record = &addedRecords_.emplace_back(std::move(resolved));
  addedTopics_.emplace(topic, record);
  return record;
}

std::shared_ptr<const TopicTablesKept> KeptTopicTables::Merged(const TopicTablesKept* current) {
  // The copy shares pieces and record batches through shared pointers, so its topic pointers stay
  // valid after the current set is gone.
  auto merged = std::make_shared<TopicTablesKept>(current != nullptr ? *current : TopicTablesKept());
  for (auto& [key, piece] : addedPieces_) {
    // Taken before the move below, which may leave the piece null.
    const size_t size = piece->size();
    if (merged->pieces.emplace(key, std::move(piece)).second) merged->bytes += size;
  }
  // Only the records not kept meanwhile (by another search of the same file) are
  // moved into the new batch, so that no topic is kept twice.
  auto batch = std::make_shared<std::deque<ResolvedTopic>>();
  for (const auto& [topic, record] : addedTopics_) {
    if (topic < merged->topics.size() && merged->topics[topic] != nullptr) continue;
    if (topic >= merged->topics.size()) {
      // The pointer table counts too: growing from 10 entries to hold topic 14 adds 5 pointers.
      merged->bytes += (static_cast<size_t>(topic) + 1 - merged->topics.size()) * sizeof(const ResolvedTopic*);
      merged->topics.resize(static_cast<size_t>(topic) + 1, nullptr);
    }
    ResolvedTopic& moved = batch->emplace_back(std::move(*record));
    merged->bytes += BytesOf(moved);
    merged->topics[static_cast<size_t>(topic)] = &moved;
  }
  // Only the shared pointer moves, so the addresses stored in topics still hold.
  if (!batch->empty()) merged->topicBatches.push_back(std::move(batch));
  addedPieces_.clear();
  addedTopics_.clear();
  addedRecords_.clear();
  return merged;
}

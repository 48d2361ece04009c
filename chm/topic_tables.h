// Topic numbers of the full-text index to topic titles and paths, through the
// topic table "/#TOPICS", the string table "/#STRINGS", the URL table "/#URLTBL"
// and the URL string table "/#URLSTR".
//
// ResolveTopic reads the four tables afresh for every topic. A search, which meets
// thousands of topics and the same topic in several location lists, goes through
// a TopicTables instead: it reads each part of a table once and each topic's
// strings once, and gives the same answers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chm/kept_topic_tables.h"
#include "chm/resolved_topic.h"
#include "chmfile.h"

struct TopicTableUnits {
  chmUnitInfo topics{};
  chmUnitInfo strings{};
  chmUnitInfo urlTable{};
  chmUnitInfo urlStrings{};
};

// Resolves all four tables; false when one of them is missing.
bool ResolveTopicTables(const CHMFile& file, TopicTableUnits& units);

// How many topics the topic table holds, by its length.
uint64_t TopicCountOf(const TopicTableUnits& units);

// The title and path of topic number `topic`. False when the topic or its URL
// entries lie outside their tables. A title that cannot be read is not a failure:
// it becomes "Untitled in index". Titles and paths are cut to 1024 bytes; paths
// come back exactly as stored.
bool ResolveTopic(const CHMFile& file, const TopicTableUnits& units, uint64_t topic,
                  std::u16string& title, std::u16string& path);

// The bytes of one internal file, read in pieces of a fixed size that are kept
// once read. The pieces are aligned to the file's place in its content section,
// so that a piece of a compressed table is whole compression blocks from a reset
// point: chmlib decompresses each block once, where small reads all over a table
// make it decompress a block's predecessor again for every block they land in.
//
// With `kept`, a piece kept from an earlier search of the same file version is
// taken from there instead of being read, and every piece read is added to it.
class ChmUnitPieces {
 public:
  ChmUnitPieces(const CHMFile& file, const chmUnitInfo& unit, KeptTopicTables* kept = nullptr)
      : file_(&file), unit_(unit), kept_(kept) {}

  // What file.RetrieveBytes(unit, start, count) gives: a view into a kept piece
  // when the bytes lie in one, else into `spill`, which then holds them.
  std::string_view Read(uint64_t start, uint64_t count, std::string& spill);

  // The pieces neither read nor kept yet, as [begin, end) in unit offsets; kept
  // pieces met on the way are taken in. None for a unit read as it is asked for.
  std::vector<std::pair<uint64_t, uint64_t>> MissingPieces();
  // Takes the piece beginning at `begin`, read elsewhere (another open of the same
  // file) as KeptOrReadPiece would have read it.
  void Install(uint64_t begin, std::string bytes);
  const chmUnitInfo& Unit() const { return unit_; }

 private:
  // Where piece boundaries would wrap round: such a unit is read as asked for.
  bool ReadsAsAsked() const;
  static constexpr uint64_t kPieceSize = 64 * 1024;

  // The piece holding unit offset `offset`, read when first asked for. Shorter
  // than the piece's span when the file could not give all of it.
  const std::string& Piece(uint64_t offset);
  // The piece spanning unit offsets [begin, end): the kept one, else read.
  TablePiece KeptOrReadPiece(uint64_t begin, uint64_t end);
  // Where, in unit offsets, the piece holding `offset` begins and ends.
  uint64_t PieceBegin(uint64_t offset) const;
  uint64_t PieceEnd(uint64_t offset) const;

  const CHMFile* file_;
  chmUnitInfo unit_;
  KeptTopicTables* kept_;
  std::unordered_map<uint64_t, TablePiece> pieces_;
};

// The topic tables of one open file for the length of one search (the file must
// stay open): each topic is resolved once, its tables read piece by piece. With
// `kept` (optional; it must outlive this object), a topic kept from an earlier
// search is not resolved again, and every topic resolved is added to it, as the
// pieces are (ChmUnitPieces).
class TopicTables {
 public:
  TopicTables(const CHMFile& file, const TopicTableUnits& units, KeptTopicTables* kept = nullptr);

  // The topic's title and path; null when ResolveTopic would fail. The record
  // lives as long as this object (and `kept`).
  const ResolvedTopic* Resolve(uint64_t topic);
  // Whether Resolve's records go on to later searches (`kept`). When they do not,
  // a caller that takes a topic's strings for its own and asks for each topic
  // once reads them with ReadOnce instead, sparing a copy of every string.
  bool KeepsTopics() const { return kept_ != nullptr; }
  // Resolve's answer (false for null) into `resolved`, which nothing here keeps.
  bool ReadOnce(uint64_t topic, ResolvedTopic& resolved);
  // Reads every piece of the four tables not held yet, shared out over up to four
  // threads (this one among them), each other one reading through its own open of
  // the file: for a search about to meet most of a large file's topics, whose
  // tables would otherwise be decompressed piece after piece on one thread. Does
  // nothing for tables under `leastBytes`, or after the first call. Each thread
  // is given about `bytesPerThread` at least.
  static constexpr uint64_t kParallelReadBytes = 512 * 1024;
  static constexpr uint64_t kPieceBytesPerThread = 256 * 1024;
  void ReadAllPieces(uint64_t leastBytes = kParallelReadBytes, uint64_t bytesPerThread = kPieceBytesPerThread);
  // `hook` runs once, when the first topic is asked for: the moment a search knows
  // it has found something.
  void OnFirstTopic(std::function<void()> hook) { firstTopicHook_ = std::move(hook); }

 private:
  // ResolveTopic's steps over the kept pieces.
  bool ReadTopic(uint64_t topic, ResolvedTopic& resolved);
  void RunFirstTopicHook() {
    if (!firstTopicHook_) return;
    const std::function<void()> hook = std::move(firstTopicHook_);
    firstTopicHook_ = nullptr;
    hook();
  }

  const CHMFile* file_;
  KeptTopicTables* kept_;
  uint64_t topicCount_;
  ChmUnitPieces topics_;
  ChmUnitPieces strings_;
  ChmUnitPieces urlTable_;
  ChmUnitPieces urlStrings_;
  // Topic number -> its record in `resolved_` + 1, 0 while not yet asked for, or
  // kUnresolvable. Indexed directly up to kDirectSlots topics; a larger table
  // (only a damaged file claims one) is looked up in `otherSlots_`.
  uint32_t& Slot(uint64_t topic);
  static constexpr uint64_t kDirectSlots = uint64_t{1} << 20;
  std::vector<uint32_t> directSlots_;
  std::unordered_map<uint64_t, uint32_t> otherSlots_;
  // A deque, so that the records stay where they are as it grows.
  std::deque<ResolvedTopic> resolved_;
  std::string spill_;
  std::function<void()> firstTopicHook_;
  bool allPiecesTried_ = false;
};

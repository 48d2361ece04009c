/*
 * Follows a topic's offsets from its 16-byte entry through the URL table to its path, and from the
 * same entry to its title, then decodes both. ResolveTopic makes each hop a file read; TopicTables
 * makes the same hops over ChmUnitPieces, which holds 64 KiB pieces of a table. ReadAllPieces may
 * run first to fill those pieces from several threads, and what it leaves out is read on demand.
 * The reads in ReadTopic share one spill buffer, so each result must be used up before the next
 * read.
 */
#include "chm/topic_tables.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "byte_reader.h"
#include "platform/side_threads.h"
#include "platform/wide_string.h"

namespace {

constexpr uint64_t kTopicEntrySize = 16;
constexpr uint64_t kUrlTableEntrySize = 12;
constexpr uint64_t kUrlStringPathAt = 8;
constexpr uint64_t kMaxStringBytes = 1024;
constexpr char16_t kUntitled[] = u"Untitled in index";
constexpr uint32_t kUnresolvable = std::numeric_limits<uint32_t>::max();

// The string the bytes start with: up to the first NUL or the end of the bytes.
std::string_view LeadingString(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace

bool ResolveTopicTables(const CHMFile& file, TopicTableUnits& units) {
  return file.ResolveObject(std::string("/#TOPICS"), units.topics) &&
         file.ResolveObject(std::string("/#STRINGS"), units.strings) &&
         file.ResolveObject(std::string("/#URLTBL"), units.urlTable) &&
         file.ResolveObject(std::string("/#URLSTR"), units.urlStrings);
}

// Rounds down, so a cut-off last entry is no topic: 40 bytes hold 2 topics, numbers 0 and 1.
uint64_t TopicCountOf(const TopicTableUnits& units) { return units.topics.length / kTopicEntrySize; }

bool ResolveTopic(const CHMFile& file, const TopicTableUnits& units, uint64_t topic,
                  std::u16string& title, std::u16string& path) {
  // Checked before multiplying, so a huge topic number cannot wrap onto a real entry.
  if (topic >= TopicCountOf(units)) return false;
  const std::string entryBytes = file.RetrieveBytes(units.topics, topic * kTopicEntrySize, kTopicEntrySize);
  ByteReader entry(entryBytes);
  uint32_t titleOffset = 0;
  uint32_t urlTableOffset = 0;
  if (!entry.U32At(4, titleOffset) || !entry.U32At(8, urlTableOffset)) return false;

  const std::string urlEntryBytes = file.RetrieveBytes(units.urlTable, urlTableOffset, kUrlTableEntrySize);
  uint32_t urlStringOffset = 0;
  if (!ByteReader(urlEntryBytes).U32At(8, urlStringOffset)) return false;

  // The sum is taken in 64 bits: a stored offset of 0xFFFFFFFC plus 8 stays past 4 GiB instead of
  // wrapping round to byte 4.
  const std::string pathBytes =
      file.RetrieveBytes(units.urlStrings, uint64_t{urlStringOffset} + kUrlStringPathAt, kMaxStringBytes);
  // Empty means that not one byte could be read. A path whose first byte is NUL gets past this and
  // goes on as an empty string.
  if (pathBytes.empty()) return false;

  const std::string titleBytes = file.RetrieveBytes(units.strings, titleOffset, kMaxStringBytes);
  title = titleBytes.empty() ? std::u16string(kUntitled) : file.DecodeTableText(LeadingString(titleBytes));
  path = file.DecodeTableText(LeadingString(pathBytes));
  return true;
}

bool ChmUnitPieces::ReadsAsAsked() const {
  // Piece boundaries count from the unit's place in its section.
  return unit_.start > std::numeric_limits<uint64_t>::max() - unit_.length;
}

std::vector<std::pair<uint64_t, uint64_t>> ChmUnitPieces::MissingPieces() {
  std::vector<std::pair<uint64_t, uint64_t>> missing;
  if (ReadsAsAsked()) return missing;
  for (uint64_t at = 0; at < unit_.length; at = PieceEnd(at)) {
    if (pieces_.contains(at)) continue;
    if (kept_ != nullptr) {
      if (TablePiece piece = kept_->FindPiece(KeyOfPiece(unit_, at))) {
        pieces_.emplace(at, std::move(piece));
        continue;
      }
    }
    // Only reported, with no empty slot made in `pieces_`: Piece takes a slot that exists for a
    // piece already read and would follow its null pointer.
    missing.emplace_back(at, PieceEnd(at));
  }
  return missing;
}

// Replacing a piece already held may free bytes that Read gave out as a view. ReadAllPieces
// installs only what MissingPieces found absent, with no Read in between.
void ChmUnitPieces::Install(uint64_t begin, std::string bytes) {
  TablePiece piece = std::make_shared<const std::string>(std::move(bytes));
  if (kept_ != nullptr) kept_->AddPiece(KeyOfPiece(unit_, begin), piece);
  pieces_.insert_or_assign(begin, std::move(piece));
}

// The result has one of two lifetimes: a view into a piece lasts while that piece is held, a view
// into `spill` only until `spill` next changes. It is shorter than asked for at the end of the
// unit or where the file gave out.
std::string_view ChmUnitPieces::Read(uint64_t start, uint64_t count, std::string& spill) {
  if (start >= unit_.length) return {};
  const uint64_t wanted = std::min<uint64_t>(count, unit_.length - start);
  // Where the piece boundaries would wrap, the unit is read as it is asked for.
  if (ReadsAsAsked()) {
    spill = file_->RetrieveBytes(unit_, start, wanted);
    return spill;
  }
  const std::string& first = Piece(start);
  const uint64_t firstBegin = PieceBegin(start);
  const uint64_t inFirst = start - firstBegin;
  if (inFirst >= first.size()) return {};
  if (first.size() - inFirst >= wanted) return std::string_view(first).substr(static_cast<size_t>(inFirst), static_cast<size_t>(wanted));
  // The bytes run on into later pieces: gathered while each piece was read whole,
  // as one read of the unit stops where the file stops giving bytes.
  spill.assign(first, static_cast<size_t>(inFirst), std::string::npos);
  // With a unit starting on a 64 KiB mark, 1024 bytes from offset 65000 take 536 from the first
  // piece; `at` is then 65536 and the next piece gives the other 488.
  uint64_t at = firstBegin + first.size();
  bool whole = at == PieceEnd(start);
  while (spill.size() < wanted && whole && at < unit_.length) {
    const std::string& next = Piece(at);
    spill.append(next, 0, static_cast<size_t>(wanted - spill.size()));
    // Worked out before `at` moves on, since PieceEnd must name the end of the piece just read,
    // not of the one after it.
    whole = at + next.size() == PieceEnd(at);
    at += next.size();
  }
  return spill;
}

const std::string& ChmUnitPieces::Piece(uint64_t offset) {
  const uint64_t begin = PieceBegin(offset);
  const auto [slot, added] = pieces_.try_emplace(begin);
  if (added) slot->second = KeptOrReadPiece(begin, PieceEnd(offset));
  return *slot->second;
}

TablePiece ChmUnitPieces::KeptOrReadPiece(uint64_t begin, uint64_t end) {
  if (kept_ == nullptr) return std::make_shared<const std::string>(file_->RetrieveBytes(unit_, begin, end - begin));
  const TablePieceKey key = KeyOfPiece(unit_, begin);
  if (TablePiece piece = kept_->FindPiece(key)) return piece;
  TablePiece piece = std::make_shared<const std::string>(file_->RetrieveBytes(unit_, begin, end - begin));
  kept_->AddPiece(key, piece);
  return piece;
}

// Boundaries fall on 64 KiB marks of the section, not of the unit. With the unit at 100000, offset
// 50000 is section offset 150000, whose mark is 131072, so its piece begins at 31072. Offset 10
// has its mark at 65536, before the unit, so its piece begins at 0.
uint64_t ChmUnitPieces::PieceBegin(uint64_t offset) const {
  const uint64_t inSection = unit_.start + offset;
  const uint64_t alignedBegin = inSection - inSection % kPieceSize;
  return alignedBegin < unit_.start ? 0 : alignedBegin - unit_.start;
}

uint64_t ChmUnitPieces::PieceEnd(uint64_t offset) const {
  const uint64_t inSection = unit_.start + offset;
  const uint64_t alignedEnd = inSection - inSection % kPieceSize + kPieceSize;
  return std::min<uint64_t>(alignedEnd - unit_.start, unit_.length);
}

TopicTables::TopicTables(const CHMFile& file, const TopicTableUnits& units, KeptTopicTables* kept)
    : file_(&file),
      kept_(kept),
      topicCount_(TopicCountOf(units)),
      topics_(file, units.topics, kept),
      strings_(file, units.strings, kept),
      urlTable_(file, units.urlTable, kept),
      urlStrings_(file, units.urlStrings, kept) {}

// The reference stays good while ReadTopic runs: the vector is sized once, and a map node does not
// move. A table of 100 topics gets 101 slots, and topics 100 and 5000 both use the last one.
uint32_t& TopicTables::Slot(uint64_t topic) {
  if (topic >= kDirectSlots) return otherSlots_[topic];
  if (directSlots_.empty()) directSlots_.resize(static_cast<size_t>(std::min(topicCount_, kDirectSlots)) + 1);
  // Numbers past the table all fail alike: they share the last slot.
  return directSlots_[static_cast<size_t>(std::min<uint64_t>(topic, directSlots_.size() - 1))];
}

// Looks in the kept tables first, then in the slot, and reads the tables only when neither has an
// answer. Failures are noted in the slot alone, so they do not pass to later searches.
const ResolvedTopic* TopicTables::Resolve(uint64_t topic) {
  RunFirstTopicHook();
  KeptTopicTables* const keeping = topic < KeptTopicTables::kMaxKeptTopics ? kept_ : nullptr;
  if (keeping != nullptr) {
    if (const ResolvedTopic* known = keeping->FindTopic(topic)) return known;
  }
  uint32_t& slot = Slot(topic);
  if (slot == 0) {
    ResolvedTopic& resolved = resolved_.emplace_back();
    if (!ReadTopic(topic, resolved)) {
      resolved_.pop_back();
      slot = kUnresolvable;
    } else if (keeping != nullptr) {
      // Found in `kept_` from now on; the slot stays unused.
      const ResolvedTopic* added = keeping->AddTopic(topic, std::move(resolved));
      resolved_.pop_back();
      return added;
    } else {
      // The size is the new record's index plus one: the first record gets 1, which keeps 0 free
      // for topics not yet asked for.
      slot = static_cast<uint32_t>(resolved_.size());
    }
  }
  return slot == kUnresolvable ? nullptr : &resolved_[slot - 1];
}

namespace {

// One piece to read for ReadAllPieces, and what was read.
struct PieceJob {
  ChmUnitPieces* table;
  uint64_t begin;
  uint64_t end;
  std::string bytes;
};

// Writes to the jobs' `bytes` alone and not to the table, since `pieces_` has no lock and is left
// to the calling thread. `run` is half open: {2, 5} reads jobs 2, 3 and 4.
void ReadRun(const CHMFile& file, std::vector<PieceJob>& jobs, std::pair<size_t, size_t> run) {
  for (size_t i = run.first; i < run.second; ++i) {
    PieceJob& job = jobs[i];
    job.bytes = file.RetrieveBytes(job.table->Unit(), job.begin, job.end - job.begin);
  }
}

}  // namespace

void TopicTables::ReadAllPieces(uint64_t leastBytes, uint64_t bytesPerThread) {
  if (allPiecesTried_) return;
  allPiecesTried_ = true;
  std::vector<PieceJob> jobs;
  uint64_t total = 0;
  for (ChmUnitPieces* table : {&topics_, &urlTable_, &urlStrings_, &strings_}) {
    for (const auto& [begin, end] : table->MissingPieces()) {
      jobs.push_back({table, begin, end, {}});
      total += end - begin;
    }
  }
  if (jobs.empty() || total < leastBytes) return;
  // In the order of the tables' places in the file, so that a run's pieces share
  // their compression frames as far as they can.
  std::sort(jobs.begin(), jobs.end(), [](const PieceJob& a, const PieceJob& b) {
    // `begin` counts from each unit's own start, so `start` is added to compare places within one
    // section. The sums cannot wrap, as MissingPieces lists nothing for a unit where they would.
    const chmUnitInfo& x = a.table->Unit();
    const chmUnitInfo& y = b.table->Unit();
    return x.space != y.space ? x.space < y.space : x.start + a.begin < y.start + b.begin;
  });
  // Each run's pieces lie side by side, so that they share their reset points.
  std::vector<uint64_t> sizes;
  sizes.reserve(jobs.size());
  for (const PieceJob& job : jobs) sizes.push_back(job.end - job.begin);
  const std::vector<std::pair<size_t, size_t>> runs =
      platform::EqualRuns(sizes, platform::SharesOf(total, bytesPerThread));
  // The first run through this open of the file, every other through an open of
  // its own on a thread of its own; a run whose open fails is read here after.
  platform::RunOnSideThreads(
      runs.size(),
      [&](size_t k) {
        if (k == 0) {
          ReadRun(*file_, jobs, runs[k]);
          return true;
        }
        CHMFile own;
        if (!own.OpenSameFile(*file_, CHMFile::kFramesKeptByAThread)) return false;
        ReadRun(own, jobs, runs[k]);
        return true;
      },
      [&](size_t k) { ReadRun(*file_, jobs, runs[k]); });
  // Bytes go in as they came, short or empty too, and Read then stops there as it does for a piece
  // read on demand.
  for (PieceJob& job : jobs) job.table->Install(job.begin, std::move(job.bytes));
}

bool TopicTables::ReadOnce(uint64_t topic, ResolvedTopic& resolved) {
  RunFirstTopicHook();
  if (kept_ != nullptr) {
    const ResolvedTopic* found = Resolve(topic);
    if (found != nullptr) resolved = *found;
    return found != nullptr;
  }
  uint32_t& slot = Slot(topic);
  if (slot == kUnresolvable) return false;
  if (slot != 0) {
    resolved = resolved_[slot - 1];
    return true;
  }
  // Success leaves the slot at 0, so a second call for this topic reads its strings again.
  if (ReadTopic(topic, resolved)) return true;
  slot = kUnresolvable;
  return false;
}

bool TopicTables::ReadTopic(uint64_t topic, ResolvedTopic& resolved) {
  if (topic >= topicCount_) return false;
  ByteReader entry(topics_.Read(topic * kTopicEntrySize, kTopicEntrySize, spill_));
  uint32_t titleOffset = 0;
  uint32_t urlTableOffset = 0;
  if (!entry.U32At(4, titleOffset) || !entry.U32At(8, urlTableOffset)) return false;

  uint32_t urlStringOffset = 0;
  if (!ByteReader(urlTable_.Read(urlTableOffset, kUrlTableEntrySize, spill_)).U32At(8, urlStringOffset)) {
    return false;
  }

  const std::string_view pathBytes =
      urlStrings_.Read(uint64_t{urlStringOffset} + kUrlStringPathAt, kMaxStringBytes, spill_);
  if (pathBytes.empty()) return false;
  // Decoded here, not beside the title, because the title's Read may overwrite the bytes that
  // `pathBytes` views.
  resolved.path = file_->DecodeTableText(LeadingString(pathBytes));

  const std::string_view titleBytes = strings_.Read(titleOffset, kMaxStringBytes, spill_);
  resolved.title = titleBytes.empty() ? std::u16string(kUntitled) : file_->DecodeTableText(LeadingString(titleBytes));
  return true;
}

#include "topics/chm_intruder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Pages up to this size are read in one call into a buffer of their size, which
// then never grows (a growing buffer is copied each time); a larger page is read
// in pieces that double from this size. A piece that comes back short (the end of
// the page or a read failure) ends the reading with what was collected so far.
constexpr uint64_t kReadPieceBytes = 1u << 20;

// The internal path chmlib resolves: result URLs give topic paths without the
// leading "/" that every user file's path inside a CHM file has.
std::u16string InternalPath(const std::u16string& topicPath) {
  if (!topicPath.empty() && topicPath.front() == u'/') return topicPath;
  return u"/" + topicPath;
}

// chmlib also resolves folder entries, whose paths end with "/"; only files are
// pages.
bool IsFolder(const chmUnitInfo& unit) {
  const char* end = std::find(unit.path, unit.path + sizeof unit.path, '\0');
  return end != unit.path && end[-1] == '/';
}

}  // namespace

CHMIntruder::CHMIntruder(const std::u16string& chmPath_) : chmPath(chmPath_) {}

bool CHMIntruder::FindPage(const CHMFile& file, const std::u16string& topicPath, chmUnitInfo& page) {
  return file.ResolveObject(InternalPath(topicPath), page) && !IsFolder(page);
}

CHMIntruder::CHMIntruder(const CHMFile& openFile_)
    : chmPath(openFile_.GetChmPath()), borrowedFile(&openFile_) {}

CHMIntruder::~CHMIntruder() { CloseStorage(); }

TopicStatus CHMIntruder::OpenStorage() {
  CloseStorage();
  if (borrowedFile != nullptr) {
    if (!borrowedFile->IsOpen()) return kTopicFail;
    openFile = borrowedFile;
    return kTopicOk;
  }
  if (!ownedFile.Open(chmPath)) return kTopicFail;
  openFile = &ownedFile;
  return kTopicOk;
}

void CHMIntruder::CloseStorage() {
  if (openFile == &ownedFile) ownedFile.Close();
  openFile = nullptr;
}

TopicStatus CHMIntruder::ReadTopic(const std::u16string& topicPath, std::u16string& text) {
  OpenStorage();
  if (openFile == nullptr) return kTopicFail;
  chmUnitInfo page{};
  const bool found = FindPage(*openFile, topicPath, page);
  return ReadOpenTopic(found ? &page : nullptr, text);
}

TopicStatus CHMIntruder::ReadTopicAt(const chmUnitInfo& page, std::u16string& text) {
  OpenStorage();
  if (openFile == nullptr) return kTopicFail;
  return ReadOpenTopic(&page, text);
}

TopicStatus CHMIntruder::ReadOpenTopic(const chmUnitInfo* page, std::u16string& text) {
  std::u16string pageText;
  if (page != nullptr) {
    const std::string bytes = ReadPageBytes(*openFile, *page);
    // Decoded while the file is open: its language picks the code page.
    if (!bytes.empty()) pageText = openFile->DecodeText(bytes);
  }
  CloseStorage();

  if (pageText.empty()) return kTopicOk;
  CutAfterDocumentEnd(pageText);
  text = std::move(pageText);
  return kTopicOk;
}

std::string CHMIntruder::ReadPageBytes(const CHMFile& file, const chmUnitInfo& page) {
  const uint64_t wanted = std::min<uint64_t>(page.length, kMaxTopicBytes);
  // The buffer grows by doubling and is filled in place, so that an entry claiming
  // far more than the file holds costs no more memory than the bytes really read,
  // or the first piece.
  std::string bytes;
  size_t filled = 0;
  while (filled < wanted) {
    const size_t target = static_cast<size_t>(std::min<uint64_t>(wanted, std::max<uint64_t>(kReadPieceBytes, 2 * filled)));
    bytes.resize(target);
    const uint64_t got = file.RetrieveObject(page, bytes.data() + filled, filled, target - filled);
    filled += static_cast<size_t>(got);
    if (filled < target) break;
  }
  bytes.resize(filled);
  // Zero bytes become spaces: the text after one stays part of the page, and no
  // NUL reaches the decoded text. Pages seldom hold any, so they are looked for with
  // memchr rather than visited byte by byte.
  char* const end = bytes.data() + bytes.size();
  char* zero = bytes.data();
  while ((zero = static_cast<char*>(std::memchr(zero, '\0', static_cast<size_t>(end - zero)))) != nullptr) {
    *zero++ = ' ';
  }
  return bytes;
}

void CHMIntruder::GetSummary(const std::u16string& topicPath,
                             const std::vector<std::u16string>& keywords,
                             std::u16string& summary, uint32_t lcid) {
  std::u16string text;
  if (IsTopicFailure(ReadTopic(topicPath, text))) return;
  SummarizeText(text, keywords, summary, lcid);
}

void CHMIntruder::GetSummaryAt(const chmUnitInfo& page, const std::vector<std::u16string>& keywords,
                               std::u16string& summary, uint32_t lcid) {
  std::u16string text;
  if (!ReadBodyTextAt(page, text)) return;
  charCountSummary = UsesCharCountSummary(lcid);
  summary = BuildSummary(text, keywords, charCountSummary);
}

bool CHMIntruder::ReadBodyTextAt(const chmUnitInfo& page, std::u16string& text) {
  std::u16string read;
  if (IsTopicFailure(ReadTopicAt(page, read)) || !ExtractBodyText(read)) return false;
  text = std::move(read);
  return true;
}

void CHMIntruder::SummarizeText(std::u16string& text, const std::vector<std::u16string>& keywords,
                                std::u16string& summary, uint32_t lcid) {
  if (!ExtractBodyText(text)) return;
  charCountSummary = UsesCharCountSummary(lcid);
  summary = BuildSummary(text, keywords, charCountSummary);
}

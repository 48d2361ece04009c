/*
 * Finds a topic's page in a CHM file and gives its text, the lines of its body, or a summary built
 * from those lines. The reading methods call OpenStorage, decode the page into the thread's
 * PageText buffers and call CloseStorage, so `openFile` is set only for the length of a read. The
 * decoded page is a view that must be used up before the buffers are released.
 */
#include "topics/chm_intruder.h"

#include <algorithm>

#include "topics/page_text.h"

namespace {

// The internal path chmlib resolves: result URLs give topic paths without the
// leading "/" that every user file's path inside a CHM file has.
std::u16string InternalPath(const std::u16string& topicPath) {
  // "a/b.htm" becomes "/a/b.htm"; an empty path becomes "/", which ends like a folder's path.
  if (!topicPath.empty() && topicPath.front() == u'/') return topicPath;
  return u"/" + topicPath;
}

// chmlib also resolves folder entries, whose paths end with "/"; only files are
// pages.
bool IsFolder(const chmUnitInfo& unit) {
  // The search stops at the array's end, so a path with no terminator is not read past it.
  const char* end = std::find(unit.path, unit.path + sizeof unit.path, '\0');
  return end != unit.path && end[-1] == '/';
}

}  // namespace

CHMIntruder::CHMIntruder(const std::u16string& chmPath_) : chmPath(chmPath_) {}

bool CHMIntruder::FindPage(const CHMFile& file, const std::u16string& topicPath, chmUnitInfo& page) {
  return file.ResolveObject(InternalPath(topicPath), page) && !IsFolder(page);
}

bool CHMIntruder::FindTopicPage(const CHMFile& file, const std::u16string& topicPath, chmUnitInfo& page) {
  // "a.htm#part" looks up "a.htm"; without a "#", find gives npos and substr keeps the whole path.
  return FindPage(file, topicPath.substr(0, topicPath.find(u'#')), page);
}

// Only the address is kept, so the file must outlive this object.
CHMIntruder::CHMIntruder(const CHMFile& openFile_)
    : borrowedFile(&openFile_) {}

CHMIntruder::~CHMIntruder() { CloseStorage(); }

TopicStatus CHMIntruder::OpenStorage() {
  // Clears `openFile` first, so that after a failure it is null, which is what the reading methods
  // test.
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
  // A borrowed file stays open for its owner; a second call finds `openFile` null and closes
  // nothing.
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

// A null `page` stands for a topic not found: `text` stays as it was and the result is still
// kTopicOk.
TopicStatus CHMIntruder::ReadOpenTopic(const chmUnitInfo* page, std::u16string& text) {
  if (page != nullptr) {
    topic_text::PageText& buffers = topic_text::PageText::OfThisThread();
    // Decoded while the file is open: its language picks the code page.
    const std::u16string_view pageText = buffers.Read(*openFile, *page, kMaxTopicBytes);
    if (!pageText.empty()) text.assign(pageText.substr(0, DocumentLength(pageText)));
    buffers.Release();
  }
  CloseStorage();
  return kTopicOk;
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
  OpenStorage();
  if (openFile == nullptr) return false;
  // The page's text is only looked at here, so it stays in the thread's buffers.
  topic_text::PageText& buffers = topic_text::PageText::OfThisThread();
  const std::u16string_view pageText = buffers.Read(*openFile, page, kMaxTopicBytes);
  // The file can be closed before the extraction, which reads only the buffers.
  CloseStorage();
  const bool extracted = ExtractDocumentBodyText(pageText, text);
  buffers.Release();
  return extracted;
}

void CHMIntruder::SummarizeText(std::u16string& text, const std::vector<std::u16string>& keywords,
                                std::u16string& summary, uint32_t lcid) {
  // Replaces the markup in `text` with its body's lines; where no line of three characters or more
  // is left, `summary` keeps its earlier value.
  if (!ExtractBodyText(text)) return;
  charCountSummary = UsesCharCountSummary(lcid);
  summary = BuildSummary(text, keywords, charCountSummary);
}

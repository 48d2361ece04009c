// CHMIntruder: reads one topic page out of a CHM file, reduces its HTML to plain
// lines of text and cuts the short summary shown with a search result.
//
// The page is looked up by its path through chmlib (case-insensitively, as chmlib's
// resolver compares names) and decoded like every other string of that CHM file.
// The object either opens the CHM file itself, by path, for each read, or borrows a
// CHMFile the caller already holds open, so that many pages of one file can be read
// without reopening it; both give the same text and the same summaries.
//
// The text processing (body extraction, the end-of-document cut, summary cutting)
// is static, so it can be used on any text without a CHM file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chmfile.h"
#include "topics/topic_status.h"

class CHMIntruder {
 public:
  // A page is read up to this many bytes; the rest of a larger page is ignored, so
  // that a damaged or hostile file cannot make the reader allocate without bound.
  static constexpr uint64_t kMaxTopicBytes = 16u * 1024u * 1024u;

  // Opens the CHM file at `chmPath` whenever a page is read.
  explicit CHMIntruder(const std::u16string& chmPath);
  // Reads through `openFile`, which the caller keeps open (and alive) for as long as
  // this object is used; the object never closes it.
  explicit CHMIntruder(const CHMFile& openFile);
  ~CHMIntruder();
  CHMIntruder(const CHMIntruder&) = delete;
  CHMIntruder& operator=(const CHMIntruder&) = delete;

  // Makes the CHM file available for reading: opens it by path, or, for a borrowed
  // file, checks that it is open. kTopicOk or kTopicFail.
  TopicStatus OpenStorage();
  // Ends what OpenStorage began; a borrowed file stays open.
  void CloseStorage();

  // Reads the page `topicPath` (its path inside the CHM file, with or without the
  // leading "/") into `text`, decoded, zero bytes as spaces, cut after the end of
  // the document. kTopicFail when the CHM file cannot be opened; kTopicOk otherwise,
  // also when no such page exists (or it has no bytes): `text` is then untouched.
  TopicStatus ReadTopic(const std::u16string& topicPath, std::u16string& text);
  // The same for a page FindPage found in the file this object reads.
  TopicStatus ReadTopicAt(const chmUnitInfo& page, std::u16string& text);

  // Where the page `topicPath` lies in the open `file`; false when there is no such
  // page (or the path names a folder).
  static bool FindPage(const CHMFile& file, const std::u16string& topicPath, chmUnitInfo& page);
  // FindPage for a topic's path, which may name a place in its page
  // («page.htm#part»): the page itself.
  static bool FindTopicPage(const CHMFile& file, const std::u16string& topicPath, chmUnitInfo& page);

  // Reduces the HTML of a page to the trimmed lines of its body of at least three
  // characters, each ended by a line feed. False, with `text` untouched, when the
  // page has no body or nothing of it is left.
  static bool ExtractBodyText(std::u16string& text);
  // The same for the text `page`: its body lines go to `lines`, which is assigned
  // only when there are some.
  static bool ExtractBodyText(std::u16string_view page, std::u16string& lines);

  // What ExtractBodyText gives for `page` cut by CutAfterDocumentEnd, with the end
  // of the document looked for by the scans that find the body.
  static bool ExtractDocumentBodyText(std::u16string_view page, std::u16string& lines);

  // The marker of the document's end, with its "<": a bare "/html" stands in the
  // head of nearly every HTML 4 page, in the doctype's address
  // (".../TR/html4/loose.dtd") and in the content type ("text/html;"), and cutting
  // there would lose the body.
  static constexpr std::u16string_view kDocumentEnd = u"</html";

  // Ends the text after the first "</html>" (markers in any letter case) and drops
  // what follows; see the definition for the exact rule.
  static void CutAfterDocumentEnd(std::u16string& text);
  // How much of `text` CutAfterDocumentEnd keeps.
  static size_t DocumentLength(std::u16string_view text);

  // Reads the page, extracts its body and cuts the summary for the language `lcid`
  // from it. `summary` is assigned only when the page's body text was extracted.
  void GetSummary(const std::u16string& topicPath, const std::vector<std::u16string>& keywords,
                  std::u16string& summary, uint32_t lcid);
  // The same for a page FindPage found in the file this object reads.
  void GetSummaryAt(const chmUnitInfo& page, const std::vector<std::u16string>& keywords,
                    std::u16string& summary, uint32_t lcid);
  // What GetSummaryAt cuts the summary from: the page read and reduced to its body
  // text. False, with `text` untouched, where GetSummaryAt leaves the summary alone.
  bool ReadBodyTextAt(const chmUnitInfo& page, std::u16string& text);
  // The language class chosen by the last GetSummary that reached the summary; false
  // before.
  bool UsesCharCountClass() const { return charCountSummary; }

  // True for the languages whose summary is cut by counting characters: 1028, 1041,
  // 1042, 1049 and 2052 exactly.
  static bool UsesCharCountSummary(uint32_t lcid);
  // The summary of extracted body text: the line with the most keywords, or the
  // opening text, or (in the character-count class) BuildCharCountSummary.
  static std::u16string BuildSummary(const std::u16string& text,
                                     const std::vector<std::u16string>& keywords,
                                     bool charCountSummary);
  // The text after its first line up to its 25th character above U+007F, or up to
  // 200 characters when that comes first, then "...".
  static std::u16string BuildCharCountSummary(const std::u16string& text);

 private:
  // Reads `page` (null: there is none) from the open storage, then closes it.
  TopicStatus ReadOpenTopic(const chmUnitInfo* page, std::u16string& text);
  void SummarizeText(std::u16string& text, const std::vector<std::u16string>& keywords,
                     std::u16string& summary, uint32_t lcid);

  // The file opened by path; empty for a borrowed file, which a summary pass lends
  // to one object per page.
  std::u16string chmPath;
  const CHMFile* borrowedFile = nullptr;
  CHMFile ownedFile;
  // The file pages are read from while the storage is open; null otherwise.
  const CHMFile* openFile = nullptr;
  bool charCountSummary = false;
};

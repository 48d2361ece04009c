/*
 * Reads a synonym and stop-word list from a tagged text file, then answers whether a word is a
 * stop word and which words share its synonym group. Load cuts the list out of the file, finds
 * elements by plain text search, collects the group words, sorts them once and has LinkGroups tie
 * the members of a group into a ring. Lookups binary-search the sorted entries and follow that
 * ring. Links are positions in the sorted array, so entries must not move once linked, and synonym
 * lookups answer only while the linked flag is set.
 */
#include "query/syn_stop_handler.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/file_system.h"
#include "platform/unicode_text_file.h"
#include "platform/wide_string.h"
#include "query/keyword_info_arr.h"

namespace {

constexpr std::u16string_view kListStart = u"<?xml";
constexpr std::u16string_view kListEnd = u"</synonym-list>";

// Where one element lies in a text: its content and the end of its closing tag.
struct ElementSpan {
  size_t contentBegin = 0;
  size_t contentEnd = 0;
  size_t end = 0;
};

// The first element `name` of `text`. Its closing tag is searched from the
// opening tag on, so an element never closes before it opens.
std::optional<ElementSpan> FindElement(std::u16string_view text, std::u16string_view name) {
  const std::u16string openTag = u"<" + std::u16string(name) + u">";
  const std::u16string closeTag = u"</" + std::u16string(name) + u">";
  const size_t open = text.find(openTag);
  if (open == std::u16string_view::npos) return std::nullopt;
  const size_t close = text.find(closeTag, open);
  if (close == std::u16string_view::npos || close < open + openTag.size()) return std::nullopt;
  return ElementSpan{open + openTag.size(), close, close + closeTag.size()};
}

std::u16string_view ContentOf(std::u16string_view text, const ElementSpan& element) {
  return text.substr(element.contentBegin, element.contentEnd - element.contentBegin);
}

std::u16string_view TrimView(std::u16string_view text) {
  while (!text.empty() && platform::IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && platform::IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number as the C library's string-to-integer conversion reads it:
// optional leading white space and sign, digits up to the first other character,
// 0 without digits; out-of-range values saturate at the 32-bit limits.
int32_t ParseDecimal(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && platform::IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // The limit is one above the largest int32_t, the magnitude of the smallest one. Clamping at
  // every digit keeps the 64-bit product from overflowing however many digits follow. For
  // "2147483650" the value stops at 2147483648, which gives 2147483647, or -2147483648 with a
  // minus sign.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min(value * 10 + (text[i] - u'0'), kLimit);
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min(value, kLimit - 1));
}

// Sorting and binary search both use this order; if they differed, LowerBound would miss entries
// that are present.
bool LessNoCase(std::u16string_view a, std::u16string_view b) { return platform::CompareNoCase(a, b) < 0; }

}  // namespace

void CSynStopHandler::Clear() {
  linked = false;
  groupCount = 0;
  synonyms.clear();
  stopWords.clear();
  stopWordKeys.clear();
}

// The result is false in every case, so Load can record the reason and return in one statement.
bool CSynStopHandler::Fail(LoadFailure failure) {
  loadFailure = failure;
  return false;
}

bool CSynStopHandler::Load(uint32_t languageId, const std::string& path) {
  loadFailure = LoadFailure::kNone;
  // An empty path returns before Clear, so a list loaded earlier stays in use; failures further
  // down have already discarded it.
  if (path.empty()) return Fail(LoadFailure::kNoPath);
  Clear();
  lcid = languageId;
  LoadFailure unread = LoadFailure::kNone;
  const std::u16string text = ReadListText(path, unread);
  // A successful read contains at least both list markers, so empty text can only mean failure,
  // with the reason in unread.
  if (text.empty()) return Fail(unread);
  const std::optional<ElementSpan> lcidElement = FindElement(text, u"lcid");
  if (!lcidElement) return Fail(LoadFailure::kNoLcid);
  // The list's own language replaces the caller's. This has to precede ParseWords, which
  // normalises punctuation and spaces text according to lcid.
  lcid = static_cast<uint32_t>(ParseDecimal(TrimView(ContentOf(text, *lcidElement))));
  const std::optional<ElementSpan> listData = FindElement(text, u"list-data");
  if (!listData) return Fail(LoadFailure::kNoListData);
  std::u16string_view listText = TrimView(ContentOf(text, *listData));

  // Stop words are optional: without the element the set stays empty and loading goes on.
  if (const std::optional<ElementSpan> stops = FindElement(listText, u"stop-words")) {
    ParseWords(TrimView(ContentOf(listText, *stops)), stopWords);
    for (const std::u16string& stopWord : stopWords) stopWordKeys.insert(platform::ToLower(stopWord));
  }
  std::vector<std::u16string> groupWords;
  while (!listText.empty()) {
    const std::optional<ElementSpan> group = FindElement(listText, u"syn");
    if (!group) break;
    ParseWords(TrimView(ContentOf(listText, *group)), groupWords);
    AppendSynonymGroup(groupWords);
    // Cutting the text after the closing tag makes the next search find the following group. The
    // views stay valid because the text they point into lives until Load returns.
    listText = TrimView(listText.substr(group->end));
  }
  SortEntries();
  return LinkGroups() || Fail(LoadFailure::kNoSynonyms);
}

const char* CSynStopHandler::DescribeLoadFailure(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::kNone:
      return "it was read";
    case LoadFailure::kNoPath:
      return "no file was named";
    case LoadFailure::kUnreadable:
      return "it cannot be read";
    case LoadFailure::kTooLarge:
      return "it is larger than a synonym list can be (16 MiB)";
    case LoadFailure::kNoListStart:
      return "no \"<?xml\" begins the list";
    case LoadFailure::kNoListEnd:
      return "no \"</synonym-list>\" ends the list after \"<?xml\"";
    case LoadFailure::kNoLcid:
      return "no <lcid> element with its closing tag";
    case LoadFailure::kNoListData:
      return "no <list-data> element with its closing tag";
    case LoadFailure::kNoSynonyms:
      return "no <syn> group holds a <word> (a list without synonyms is not used, stop words included)";
  }
  // Reached only for a value that has no case above.
  return "unknown";
}

uint32_t CSynStopHandler::GetLcid() const { return lcid; }

bool CSynStopHandler::IsStopWord(const std::u16string& word) const {
  // Equal ignoring A-Z case is equal after lower-casing A-Z, so a set of
  // lower-cased stop words answers the same as comparing with each in turn.
  return stopWordKeys.count(platform::ToLower(word)) != 0;
}

// Returns the whole group, the word itself included. Before linking, out is left as it was; for an
// unknown word it is emptied. A word listed in several groups yields only the group added last,
// because its entry comes first among equal ones.
bool CSynStopHandler::GetSynonyms(const std::u16string& word, std::vector<std::u16string>& out) const {
  if (!linked) return false;
  int32_t found = -1;
  const bool isEntry = FindWord(word, found);
  out.clear();
  if (!isEntry) return false;
  // The ring closes at the entry it starts from; the step limit only guards
  // against a ring that LinkGroups did not make.
  int32_t position = found;
  for (size_t steps = 0; steps < synonyms.size(); ++steps) {
    const SYN_INFO& entry = synonyms[static_cast<size_t>(position)];
    out.push_back(entry.word);
    position = entry.nextInGroup;
    if (position == found || position < 0 || static_cast<size_t>(position) >= synonyms.size()) break;
  }
  // The ring is in sorted order but starts at the word asked for: "car" in a group with "auto"
  // collects car, auto. Sorting makes the result the same whichever member was looked up.
  std::stable_sort(out.begin(), out.end(),
                   [](const std::u16string& a, const std::u16string& b) { return LessNoCase(a, b); });
  return true;
}

// Appends matches to entries without clearing it, so results of several calls can gather there. A
// word present in several groups is appended once for each.
bool CSynStopHandler::HasSynonymPrefix(const std::u16string& text, std::vector<std::u16string>& entries) const {
  if (!linked || text.empty() || IsStopWord(text)) return false;
  const char16_t first = text.front();
  int32_t start = -1;
  // The return value is ignored on purpose: even without an exact match, start is the first entry
  // not less than the single character. With auto, car, car park, van and the text "car", the scan
  // starts at position 1, takes car and car park, and ends at van.
  FindWord(std::u16string(1, first), start);
  if (start < 0) return false;
  bool any = false;
  for (size_t position = static_cast<size_t>(start); position < synonyms.size(); ++position) {
    const std::u16string& word = synonyms[position].word;
    if (platform::EqualsNoCase(std::u16string_view(word).substr(0, text.size()), text)) {
      entries.push_back(word);
      any = true;
    }
    // Entries are sorted, so those sharing the first character are adjacent.
    if (word.empty() || word.front() != first) break;
  }
  return any;
}

std::u16string CSynStopHandler::ReadListFile(const std::string& path) const {
  LoadFailure failure = LoadFailure::kNone;
  return ReadListText(path, failure);
}

std::u16string CSynStopHandler::ReadListText(const std::string& path, LoadFailure& failure) const {
  const std::optional<uint64_t> size = platform::FileSize(path);
  // The reason is set before each check, so every early return already carries the right one. An
  // empty file counts as unreadable.
  failure = size && *size > platform::kMaxUnicodeTextFileBytes ? LoadFailure::kTooLarge : LoadFailure::kUnreadable;
  if (!size || *size == 0) return {};
  const std::optional<std::u16string> text = platform::ReadUnicodeTextFile(path);
  if (!text) return {};
  const size_t start = text->find(kListStart);
  failure = LoadFailure::kNoListStart;
  if (start == std::u16string::npos) return {};
  const size_t end = text->find(kListEnd);
  failure = LoadFailure::kNoListEnd;
  if (end == std::u16string::npos || end < start) return {};
  failure = LoadFailure::kNone;
  // The length includes the closing tag: with the start at 1 and the end tag found at 40, 40 + 15
  // - 1 gives 54 characters.
  return text->substr(start, end + kListEnd.size() - start);
}

void CSynStopHandler::ParseWords(std::u16string_view text, std::vector<std::u16string>& words) const {
  // Load reuses one vector for all groups, so without this the words of earlier groups would join
  // later ones.
  words.clear();
  while (!text.empty()) {
    const std::optional<ElementSpan> element = FindElement(text, u"word");
    if (!element) break;
    std::u16string word =
        CSQKeywordInfoArr::NormalizePunctuation(platform::ToLower(ContentOf(text, *element)), lcid);
    CSQKeywordInfoArr::SpaceCjkText(word, lcid);
    words.push_back(std::move(word));
    text = TrimView(text.substr(element->end));
  }
}

// Keeps the entries sorted on every insertion, which requires linked to be false: FindWord then
// gives the place to insert, or -1 to append at the end. An insertion shifts later positions, so
// LinkGroups has to run afterwards.
void CSynStopHandler::AddSynonymGroup(const std::vector<std::u16string>& words) {
  const int32_t group = groupCount++;
  for (const std::u16string& word : words) {
    SYN_INFO entry{platform::Trim(word), group, -1};
    int32_t position = -1;
    if (FindWord(entry.word, position) && position >= 0) {
      synonyms.insert(synonyms.begin() + position, std::move(entry));
    } else {
      synonyms.push_back(std::move(entry));
    }
  }
}

// Leaves the entries unsorted; SortEntries must run before any search. Sorting once avoids
// shifting the array for each word. An empty group still uses up a group number.
void CSynStopHandler::AppendSynonymGroup(const std::vector<std::u16string>& words) {
  const int32_t group = groupCount++;
  for (const std::u16string& word : words) synonyms.push_back({platform::Trim(word), group, -1});
}

void CSynStopHandler::SortEntries() {
  // Inserting before equal entries puts equal words latest first: reversing and
  // then sorting stably gives the same order.
  std::reverse(synonyms.begin(), synonyms.end());
  std::stable_sort(synonyms.begin(), synonyms.end(),
                   [](const SYN_INFO& a, const SYN_INFO& b) { return LessNoCase(a.word, b.word); });
}

size_t CSynStopHandler::LowerBound(std::u16string_view word) const {
  // The entries are sorted, so a binary search finds the same place as a walk
  // from the start that stops at the first entry not less than the word.
  const auto it = std::lower_bound(synonyms.begin(), synonyms.end(), word,
                                   [](const SYN_INFO& entry, std::u16string_view key) {
                                     return LessNoCase(entry.word, key);
                                   });
  return static_cast<size_t>(it - synonyms.begin());
}

// Before linking, this reports an insertion place and returns true even when the word is absent,
// with -1 meaning past the end. Once linked, true means an equal entry exists, while position is
// also set on a near miss, which HasSynonymPrefix relies on.
bool CSynStopHandler::FindWord(const std::u16string& word, int32_t& position) const {
  position = -1;
  if (!linked) {
    const size_t place = LowerBound(word);
    if (place < synonyms.size()) position = static_cast<int32_t>(place);
    return true;
  }
  // Entries are stored trimmed.
  const std::u16string key = platform::Trim(word);
  const size_t place = LowerBound(key);
  if (place >= synonyms.size()) return false;
  position = static_cast<int32_t>(place);
  return platform::EqualsNoCase(synonyms[place].word, key);
}

// One pass in sorted order links each entry to the next of its group, then the last back to the
// first; a lone word links to itself. For groups {car, auto} and {car, van} the sorted entries are
// auto, car (second group), car (first group), van. The first group links 0 to 2 and back, the
// second 1 to 3 and back.
bool CSynStopHandler::LinkGroups() {
  linked = false;
  if (groupCount < 0) return false;
  const size_t groups = static_cast<size_t>(groupCount);
  std::vector<int32_t> first(groups, -1);
  std::vector<int32_t> last(groups, -1);
  for (size_t i = 0; i < synonyms.size(); ++i) {
    const int32_t group = synonyms[i].groupIndex;
    // Returning here leaves linked false, so a partly built ring is never followed.
    if (group < 0 || static_cast<size_t>(group) >= groups) return false;
    const auto g = static_cast<size_t>(group);
    const auto position = static_cast<int32_t>(i);
    if (last[g] >= 0) synonyms[static_cast<size_t>(last[g])].nextInGroup = position;
    else first[g] = position;
    last[g] = position;
  }
  for (size_t g = 0; g < groups; ++g) {
    // Groups without words still hold -1 and are skipped.
    if (last[g] >= 0) synonyms[static_cast<size_t>(last[g])].nextInGroup = first[g];
  }
  linked = !synonyms.empty();
  return linked;
}

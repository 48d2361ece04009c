/*
 * Turns the bytes of an HTML page into lower-case words, kept apart for title and body.
 * DecodePageBytes settles the encoding and yields UTF-16; PageWordSplitter::Split then walks that
 * markup once, gathers title and body text separately, decodes their entities and hands each to
 * SplitText, which cuts, lowers and folds the words. PageTitle reads the same decoded markup but
 * gives the title as one string. The language given to the constructor sets the folding and
 * whether characters beyond ASCII stand as words of their own.
 */
#include "topics/page_words.h"

#include <array>

#include "platform/code_page.h"
#include "platform/html_entities.h"
#include "platform/wide_string.h"
#include "topics/marker_search.h"

namespace {

constexpr size_t npos = std::u16string_view::npos;
// Pages name their character set near the top; looking further only costs time.
constexpr size_t kCharsetLookBytes = 4096;

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Punctuation and spaces beyond ASCII: Latin-1's signs, the general and CJK
// punctuation blocks and the full-width forms of ASCII's signs.
bool IsNonAsciiSeparator(char16_t c) {
  // The two ordinal signs and the micro sign count as letters and stay inside words; superscript
  // digits and fractions in this range separate.
  if (c >= 0xA0 && c <= 0xBF) return c != 0xAA && c != 0xB5 && c != 0xBA;
  if (c == 0xD7 || c == 0xF7) return true;
  if (c >= 0x2000 && c <= 0x206F) return true;
  if (c >= 0x2190 && c <= 0x2BFF) return true;  // arrows, symbols, box drawing
  if (c >= 0x3000 && c <= 0x303F) return true;
  // The gaps between this range and the next three are the full-width digits, capitals and small
  // letters, which belong to words. The last range stops before the half-width katakana letters at
  // U+FF66.
  if (c >= 0xFF00 && c <= 0xFF0F) return true;
  if (c >= 0xFF1A && c <= 0xFF20) return true;
  if (c >= 0xFF3B && c <= 0xFF40) return true;
  if (c >= 0xFF5B && c <= 0xFF65) return true;
  return c == 0xFEFF || c == 0xFFFD;
}

// An underscore separates words, as help compilers split «close_button_pos».
bool IsWordCharacter(char16_t c) { return c < 0x80 ? IsAsciiLetterOrDigit(c) : !IsNonAsciiSeparator(c); }

// The small letter of a capital in the Latin, Greek and Cyrillic blocks, as help
// compilers lower a page's words before indexing them; other characters stay.
char16_t LowerLetter(char16_t c) {
  const auto plus = [c](int by) { return static_cast<char16_t>(c + by); };
  if (c < 0x80) return platform::ToLowerAscii(c);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return plus(32);
  // Capitals and small letters alternate here, capital on the even code: U+0100 becomes U+0101.
  // The ranges of the next test have the capital on the odd code, so U+0139 becomes U+013A;
  // merging the two would raise the parity wrongly.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? plus(1) : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? plus(1) : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return plus(32);
  if (c == 0x386) return 0x3AC;
  // The accented Greek capitals lie at other distances from their small letters than the plain
  // ones: U+0388 + 37 is U+03AD, and U+038E + 63 below is U+03CD.
  if (c >= 0x388 && c <= 0x38A) return plus(37);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return plus(63);
  if (c >= 0x410 && c <= 0x42F) return plus(32);
  if (c >= 0x400 && c <= 0x40F) return plus(80);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c % 2 == 0 ? plus(1) : c;
  return c;
}

std::u16string LowerLetters(std::u16string_view word) {
  std::u16string lowered(word);
  for (char16_t& c : lowered) c = LowerLetter(c);
  return lowered;
}

// The lower-case name of the tag at `lt` ("<name" or "</name").
std::u16string TagName(std::u16string_view html, size_t lt, bool& closing) {
  size_t at = lt + 1;
  closing = at < html.size() && html[at] == u'/';
  if (closing) ++at;
  std::u16string name;
  // The name ends at the first character that is no ASCII letter or digit, so "<!DOCTYPE" gives an
  // empty name. The cap of 16 cannot make a longer name equal one that Split compares with, the
  // longest of which has six letters.
  while (at < html.size() && name.size() < 16 && IsAsciiLetterOrDigit(html[at])) {
    name += platform::ToLowerAscii(html[at++]);
  }
  return name;
}

// Past the element that starts at `lt` and ends with `closingTag` (lower case,
// e.g. "</script"), or the page's end.
size_t PastElement(std::u16string_view html, size_t lt, std::u16string_view closingTag) {
  const size_t close = topic_text::FindMarker(html, closingTag, lt + 1);
  // An element that is never closed swallows the rest of the page.
  if (close == npos) return html.size();
  const size_t gt = html.find(u'>', close);
  return gt == npos ? html.size() : gt + 1;
}

// Expects a lower-case name, since the comparison is exact; 0 means the name is not known here.
unsigned CodePageOfCharset(std::string_view name) {
  struct Known {
    std::string_view name;
    unsigned codePage;
  };
  static constexpr std::array<Known, 19> kKnown = {{
      {"gb2312", 936},       {"gbk", 936},           {"gb18030", 936},      {"x-gbk", 936},
      {"shift_jis", 932},    {"shift-jis", 932},     {"sjis", 932},         {"x-sjis", 932},
      {"windows-31j", 932},  {"big5", 950},          {"euc-kr", 949},       {"ks_c_5601-1987", 949},
      {"iso-8859-1", 1252},  {"latin1", 1252},       {"us-ascii", 1252},    {"iso-8859-2", 1250},
      {"iso-8859-5", 1251},  {"iso-8859-7", 1253},   {"tis-620", 874},
  }};
  for (const Known& known : kKnown) {
    if (known.name == name) return known.codePage;
  }
  // Twelve characters are "windows-" and four digits, so the number cannot overflow:
  // "windows-1251" gives 1251, while "windows-1300" gives 0.
  if (name.size() == 12 && name.substr(0, 8) == "windows-") {
    unsigned number = 0;
    for (const char c : name.substr(8)) {
      if (c < '0' || c > '9') return 0;
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number >= 1250 && number <= 1258 ? number : 0;
  }
  return 0;
}

// The character set a <meta> near the top names ("utf-8", "gb2312", ...), lower
// case; empty when none does.
std::string DeclaredCharset(std::string_view bytes) {
  const std::string top = platform::ToLower(bytes.substr(0, kCharsetLookBytes));
  // An occurrence with no name after it, such as "charset:" in running text, is passed over and
  // the search goes on. In "charset=gb2312" followed by a quote, the equals sign is skipped and
  // the name stops at the quote.
  for (size_t at = top.find("charset"); at != std::string::npos; at = top.find("charset", at + 7)) {
    size_t value = at + 7;
    while (value < top.size() && (top[value] == ' ' || top[value] == '=' || top[value] == '"' || top[value] == '\'')) {
      ++value;
    }
    std::string name;
    while (value < top.size() && name.size() < 32 &&
           ((top[value] >= 'a' && top[value] <= 'z') || (top[value] >= '0' && top[value] <= '9') ||
            top[value] == '-' || top[value] == '_')) {
      name += top[value++];
    }
    if (!name.empty()) return name;
  }
  return {};
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // A last odd byte is dropped: five bytes give two characters. Surrogates are copied as they
  // stand.
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<uint8_t>(bytes[at]);
    const auto second = static_cast<uint8_t>(bytes[at + 1]);
    text.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  return text;
}

}  // namespace

PageWordSplitter::PageWordSplitter(uint32_t languageId)
    : eachCharacterAWord_(CCharFolder::IsUnfoldedLanguage(languageId)), folder_(languageId) {}

PageWords PageWordSplitter::Split(std::u16string_view html) const {
  std::u16string text;
  std::u16string titleText;
  text.reserve(html.size());
  // Starts false so that a page without a <head> keeps its text. Either "</head>" or "<body" ends
  // the head, so one missing tag does not hide the body.
  bool inHead = false;
  size_t at = 0;
  while (at < html.size()) {
    const size_t lt = std::min(html.find(u'<', at), html.size());
    if (!inHead) text.append(html.substr(at, lt - at));
    if (lt == html.size()) break;
    // Tested before the tag name, because a comment may hold ">" and whole tags that must not be
    // read as markup.
    if (topic_text::MarkerAt(html, u"<!--", lt)) {
      const size_t end = html.find(u"-->", lt + 4);
      at = end == npos ? html.size() : end + 3;
      text += u' ';
      continue;
    }
    bool closing = false;
    const std::u16string name = TagName(html, lt, closing);
    const size_t gt = html.find(u'>', lt);
    if (gt == npos) break;
    at = gt + 1;
    // Every tag leaves a space, so "one<br>two" gives two words; a tag inside a word splits it as
    // well.
    text += u' ';
    if (closing) {
      if (name == u"head") inHead = false;
      continue;
    }
    if (name == u"script") {
      at = PastElement(html, lt, u"</script");
    } else if (name == u"style") {
      at = PastElement(html, lt, u"</style");
    } else if (name == u"title") {
      // The title is taken as raw text up to its closing tag, wherever it stands, and none of it
      // reaches the body. The space added after it keeps two titles from running together.
      const size_t close = topic_text::FindMarker(html, u"</title", at);
      titleText.append(html.substr(at, (close == npos ? html.size() : close) - at));
      titleText += u' ';
      at = PastElement(html, lt, u"</title");
    } else if (name == u"head") {
      inHead = true;
    } else if (name == u"body") {
      inHead = false;
    }
  }
  PageWords words;
  // Entities are decoded only after the tags are gone, so "&lt;b&gt;" stays text and is not taken
  // for a tag.
  SplitText(platform::DecodeHtmlEntities(titleText), words.title);
  SplitText(platform::DecodeHtmlEntities(text), words.body);
  return words;
}

// Unlike the words of Split, the title keeps its letter case and punctuation. It is empty without
// a complete "<title>" tag, and runs to the page's end when unclosed.
std::u16string PageWordSplitter::PageTitle(std::u16string_view html) const {
  const size_t open = topic_text::FindMarker(html, u"<title", 0);
  if (open == npos) return {};
  const size_t gt = html.find(u'>', open);
  if (gt == npos) return {};
  const size_t close = topic_text::FindMarker(html, u"</title", gt);
  // The search for the closing tag starts at the ">" itself, so a match lies at least one past it
  // and the length cannot go below zero.
  std::u16string title = platform::DecodeHtmlEntities(html.substr(gt + 1, (close == npos ? html.size() : close) - gt - 1));
  for (char16_t& c : title) {
    if (platform::IsWhiteSpace(c)) c = u' ';
  }
  platform::CollapseSpaces(title);
  return platform::Trim(title);
}

// Appends to `words` in text order, repeats included.
void PageWordSplitter::SplitText(std::u16string_view text, std::vector<std::u16string>& words) const {
  const auto add = [&](std::u16string_view raw) {
    // Folding may turn a character into a space: what it separates are words.
    const std::u16string folded = folder_.Fold(LowerLetters(raw));
    size_t start = 0;
    while (start < folded.size()) {
      size_t end = start;
      while (end < folded.size() && !platform::IsWhiteSpace(folded[end])) ++end;
      if (end > start) words.emplace_back(folded.substr(start, end - start));
      start = end + 1;
    }
  };
  size_t at = 0;
  while (at < text.size()) {
    if (!IsWordCharacter(text[at])) {
      ++at;
      continue;
    }
    if (eachCharacterAWord_ && text[at] >= 0x80) {
      // A surrogate pair is one character and must not be cut in half; a surrogate without its
      // partner is passed on alone.
      const bool pair = text[at] >= 0xD800 && text[at] <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                        text[at + 1] <= 0xDFFF;
      add(text.substr(at, pair ? 2 : 1));
      at += pair ? 2 : 1;
      continue;
    }
    size_t end = at;
    while (end < text.size() && IsWordCharacter(text[end]) && !(eachCharacterAWord_ && text[end] >= 0x80)) ++end;
    // The run is never empty, since the checks above let only a character that can start it get
    // here; that guarantees progress.
    add(text.substr(at, end - at));
    at = end;
  }
}

// The encoding is chosen in falling order of evidence: a byte order mark, which is removed, then
// the declared character set, then the language `lcid`.
std::u16string DecodePageBytes(std::string_view bytes, uint32_t lcid) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return platform::Utf8ToUtf16(bytes.substr(3));
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return DecodeUtf16(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(bytes.substr(2), true);
  const std::string charset = DeclaredCharset(bytes);
  if (charset == "utf-8" || charset == "utf8") return platform::Utf8ToUtf16(bytes);
  // A page that says one code page but is well-formed UTF-8 beyond ASCII was saved
  // as UTF-8 by an editor that kept the old declaration.
  if (const unsigned codePage = CodePageOfCharset(charset);
      codePage != 0 && !(platform::HasNonAscii(bytes) && platform::IsValidUtf8(bytes))) {
    return platform::DecodeCodePage(bytes, codePage);
  }
  // Reached when no known character set is declared, or when the bytes contradict the declared
  // code page.
  return platform::DecodeChmText(bytes, lcid);
}

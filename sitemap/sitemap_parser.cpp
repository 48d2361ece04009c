#include "sitemap/sitemap_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/wide_string.h"

namespace {

constexpr std::string_view kMergeName = "merge";
constexpr std::string_view kLocalName = "local";

// What a byte is to the attribute reader, looked up rather than computed: the
// reader asks for every byte of every param it reads.
enum ByteClass : uint8_t { kOther = 0, kSpace = 1, kEquals = 2 };

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (IsSitemapSpace(static_cast<char>(c))) classes[c] = kSpace;
  }
  classes['='] = kEquals;
  return classes;
}();

uint8_t ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// The length of the white space at the front of `text`.
std::size_t SpaceRun(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && ClassOf(text[length]) == kSpace) ++length;
  return length;
}

// The length of the word at the front of `text`: up to a byte of a class in `ends`
// (white space always) or the end.
std::size_t WordRun(std::string_view text, uint8_t ends = kSpace) {
  std::size_t length = 0;
  while (length < text.size() && (ClassOf(text[length]) & ends) == 0) ++length;
  return length;
}

std::string_view SkipSpace(std::string_view text) { return text.substr(SpaceRun(text)); }

// Against a lower-case letter, setting the 0x20 bit of a byte is ASCII lower-casing
// (only the letter itself and its capital give that letter); any other character
// is compared as it is.
constexpr bool SameLowered(char written, char lower) {
  const bool letter = lower >= 'a' && lower <= 'z';
  return (letter ? static_cast<char>(written | 0x20) : written) == lower;
}

// `lower` in any letter case: the lower-casing is ASCII only, as everywhere here.
bool EqualsLowered(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!SameLowered(text[i], lower[i])) return false;
  }
  return true;
}

// A tag or attribute name the parser looks for, lower-case, as a constant: every
// tag and every attribute is compared with some of them, and a comparison with a
// constant of a few bytes unrolls.
template <std::size_t N>
struct SITEMAP_NAME {
  char lower[N - 1] = {};
  consteval SITEMAP_NAME(const char (&name)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) lower[i] = name[i];
  }
  static constexpr std::size_t size() { return N - 1; }
};

// Whether `text` begins with `kName` in any letter case.
template <SITEMAP_NAME kName>
bool StartsWithName(std::string_view text) {
  if (text.size() < kName.size()) return false;
  for (std::size_t i = 0; i < kName.size(); ++i) {
    if (!SameLowered(text[i], kName.lower[i])) return false;
  }
  return true;
}

template <SITEMAP_NAME kName>
bool IsName(std::string_view word) {
  return word.size() == kName.size() && StartsWithName<kName>(word);
}

// Whether the tag whose text (from its name on) is `text` has the name `kName`: the
// name runs up to white space or the end of the text.
template <SITEMAP_NAME kName>
bool TagNameIs(std::string_view text) {
  return StartsWithName<kName>(text) && (text.size() == kName.size() || IsSitemapSpace(text[kName.size()]));
}

// Reads a sitemap tag's text from left to right, consuming it from the front; every
// step stays inside the text.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : rest_(text) {}

  bool AtEnd() const { return rest_.empty(); }
  char Peek() const { return rest_.empty() ? '\0' : rest_.front(); }
  void Advance() { rest_.remove_prefix(1); }
  void SkipSpace() { rest_.remove_prefix(SpaceRun(rest_)); }

  // Characters up to white space or the end.
  std::string_view TakeWord() { return Take(WordRun(rest_)); }
  // Characters up to white space, '=' or the end.
  std::string_view TakeKey() { return Take(WordRun(rest_, kSpace | kEquals)); }

  // A value: when quoted, up to its closing double quote (stepped over) or the end;
  // otherwise up to white space or the end.
  std::string_view TakeValue() {
    if (Peek() != '"') return TakeWord();
    Advance();
    const std::string_view value = Take(std::min(rest_.find('"'), rest_.size()));
    if (!AtEnd()) Advance();
    return value;
  }

 private:
  std::string_view Take(std::size_t length) {
    const std::string_view taken = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return taken;
  }

  std::string_view rest_;
};

// Walks the "key = value" attributes of a `param` tag and hands every piece of its
// name and of its value to `sink`, in order: a repeated attribute adds a piece. The
// walk stops early when the sink says it has learnt all it needs.
template <typename Sink>
void WalkParamAttributes(std::string_view text, Sink& sink) {
  TextCursor cursor(text);
  while (!sink.Done()) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) break;
    const std::string_view key = cursor.TakeKey();
    cursor.SkipSpace();
    // Anything but "key = value" ends the attribute list; what was read stands.
    if (cursor.Peek() != '=') break;
    cursor.Advance();
    cursor.SkipSpace();
    const std::string_view value = cursor.TakeValue();
    if (IsName<"name">(key)) {
      sink.OnName(value);
    } else if (IsName<"value">(key)) {
      sink.OnValue(value);
    }
  }
}

// Builds the parameter's name (lower-cased) and value.
struct CopyingSink {
  CSitemapParser::PARAM_INFO& param;

  bool Done() const { return false; }
  void OnName(std::string_view piece) {
    for (const char c : piece) param.name.push_back(platform::ToLowerAscii(c));
  }
  void OnValue(std::string_view piece) { param.value.append(piece); }
};

// Decides, without building either string, whether the name would be "local" and
// whether the value would be empty. The name's pieces are matched against "local" as
// they come; once they stray from it no later piece can bring the name back, and the
// value no longer matters.
struct LocalParamSink {
  std::size_t nameMatched = 0;
  bool nameStrayed = false;
  bool valueEmpty = true;

  bool Done() const { return nameStrayed; }
  bool IsLocal() const { return !nameStrayed && nameMatched == kLocalName.size(); }
  void OnName(std::string_view piece) {
    if (piece.size() > kLocalName.size() - nameMatched ||
        !EqualsLowered(piece, kLocalName.substr(nameMatched, piece.size()))) {
      nameStrayed = true;
      return;
    }
    nameMatched += piece.size();
  }
  void OnValue(std::string_view piece) { valueEmpty = valueEmpty && piece.empty(); }
};

}  // namespace

CSitemapParser::CSitemapParser(Mode parseMode, std::vector<std::string>* mergeValues)
    : mode(parseMode), mergeList(mergeValues) {}

void CSitemapParser::HandleTag(std::string_view text) {
  // Most tags of a sitemap are none of the three that matter here; their names are
  // told apart from those three without being read whole.
  const std::string_view named = SkipSpace(text);
  if (!inObject) {
    if (TagNameIs<"object">(named)) {
      inObject = true;
      objectMarker.clear();
      objectValue.clear();
      localValueSet = false;
    }
  } else if (TagNameIs<"/object">(named)) {
    inObject = false;
    if (mode == SITEMAP_MERGE && objectMarker == kMergeName && mergeList != nullptr) {
      mergeList->push_back(objectValue);
    }
  } else if (TagNameIs<"param">(named)) {
    HandleParamTag(named.substr(std::string_view("param").size()));
  }
}

void CSitemapParser::HandleParamTag(std::string_view attributes) {
  if (mode == SITEMAP_COUNT) {
    CountLocalParam(attributes);
  } else {
    // One PARAM_INFO serves every param tag, so its strings keep their capacity
    // from one tag to the next instead of being allocated for each.
    ParseParamInto(attributes, scratchParam);
    HandleMergeParam(scratchParam);
  }
}

void CSitemapParser::HandleMergeParam(const PARAM_INFO& param) {
  if (mode == SITEMAP_MERGE && param.name == kMergeName && objectMarker.empty()) {
    ++entryCount;
    objectMarker = kMergeName;
    objectValue = param.value;
  }
}

void CSitemapParser::CountLocalParam(std::string_view attributes) {
  // Once the object has a Local value no later param of it can count: those are
  // not read at all.
  if (localValueSet) return;
  LocalParamSink sink;
  WalkParamAttributes(attributes, sink);
  if (!sink.IsLocal()) return;
  // An object counts again while its Local value is still empty, so an empty
  // first Local followed by a real one counts twice.
  ++entryCount;
  localValueSet = !sink.valueEmpty;
}

CSitemapParser::PARAM_INFO CSitemapParser::ParseParam(std::string_view text) {
  PARAM_INFO param;
  ParseParamInto(text, param);
  return param;
}

void CSitemapParser::ParseParamInto(std::string_view text, PARAM_INFO& param) {
  param.name.clear();
  param.value.clear();
  CopyingSink sink{param};
  WalkParamAttributes(text, sink);
}

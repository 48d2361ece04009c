// The sitemap reading checked against the frozen reference: seeded random sitemaps
// built from the pieces whose handling is easy to get wrong (quotes that flip
// between tags, stray '>', NUL bytes, tags split between chunks, repeated and empty
// attributes, overlong tags), fed in every way a reader may cut them, and every
// sitemap inside the real help files of the corpus.
#include <chm_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sitemap/sitemap_parser.h"
#include "chmfile.h"
#include "frozen_sitemap_parser.h"
#include "platform/wide_string.h"

namespace {

using namespace std::string_view_literals;
using Chunks = std::vector<std::string_view>;
using Tags = std::vector<std::pair<std::string, bool>>;

// What one parser run yields. The defaulted comparison lets EXPECT_EQ check the count and the
// merge values, in order, at once.
struct Outcome {
  int32_t entryCount = 0;
  std::vector<std::string> merges;

  bool operator==(const Outcome&) const = default;
};

class TagRecorder : public CSitemapTokenizer {
 public:
  Tags tags;

 protected:
  void OnTag(std::string_view text, bool repeated) override { tags.emplace_back(text, repeated); }
};

// Records what the reference hands over, with the repeated flag. The text is copied into a string
// because the view it arrives as points into the chunk or into the tokenizer's own buffer.
class FrozenTagRecorder : public frozen_sitemap::Tokenizer {
 public:
  Tags tags;

 protected:
  void OnTag(std::string_view text, bool repeated) override { tags.emplace_back(text, repeated); }
};

// One Parse call per chunk on the same reader, so whatever it carries between calls is put to the
// test. Works for tokenizers and parsers of both kinds.
template <typename Reader>
void Feed(Reader& reader, const Chunks& chunks) {
  for (const std::string_view chunk : chunks) reader.Parse(chunk);
}

// The parser writes merge values straight into `outcome` through the pointer, so `outcome` has to
// outlive it; the count is fetched once everything has been fed.
Outcome Current(CSitemapParser::Mode mode, const Chunks& chunks) {
  Outcome outcome;
  CSitemapParser parser(mode, &outcome.merges);
  Feed(parser, chunks);
  outcome.entryCount = parser.GetEntryCount();
  return outcome;
}

Outcome Frozen(frozen_sitemap::Parser::Mode mode, const Chunks& chunks) {
  frozen_sitemap::Parser parser(mode);
  Feed(parser, chunks);
  return {parser.entryCount, parser.merges};
}

// Counts, merge values and the tags handed over all as the reference has them.
void ExpectSameAsFrozen(const Chunks& chunks) {
  EXPECT_EQ(Current(CSitemapParser::SITEMAP_COUNT, chunks), Frozen(frozen_sitemap::Parser::kCount, chunks));
  EXPECT_EQ(Current(CSitemapParser::SITEMAP_MERGE, chunks), Frozen(frozen_sitemap::Parser::kMerge, chunks));
  // Tags are compared as well as counts, since a wrong tag text or repeated flag may leave the
  // count unchanged.
  TagRecorder current;
  FrozenTagRecorder frozen;
  Feed(current, chunks);
  Feed(frozen, chunks);
  EXPECT_EQ(current.tags, frozen.tags);
}

// Cut every `size` bytes, as the reader cuts a sitemap into its buffers.
Chunks Every(std::string_view text, std::size_t size) {
  // The last chunk may be shorter, and empty text gives no chunks. The chunks are views, so the
  // text must outlive them; `size` must not be 0, or the loop would not advance.
  Chunks chunks;
  for (std::size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
  return chunks;
}

// Lengths run from 0 to `longest`, so empty chunks occur too. `longest` must be at least 1, or
// nothing would ever be removed from the text.
Chunks RandomCuts(std::string_view text, std::mt19937& random, std::size_t longest) {
  Chunks chunks;
  std::uniform_int_distribution<std::size_t> length(0, longest);
  while (!text.empty()) {
    const std::string_view chunk = text.substr(0, length(random));
    chunks.push_back(chunk);
    text.remove_prefix(chunk.size());
  }
  return chunks;
}

// Fragments a sitemap is made of, well formed or not.
const std::vector<std::string_view> kPieces = {
    "<", ">", "\"", " ", "\t", "\n", "\r\n", "=", " = ", "/", "\0"sv, "\xC4", "\xA0",
    "<object>", "<OBJECT type=\"text/sitemap\">", "<ObJeCt", "</object>", "</OBJECT >", "< /object>",
    "<objects>", "<param", "<PaRaM\t", "<params", "<LI>", "<UL>", "</UL>", "<!-- x -->",
    "name", "NAME", " name=", " name = ", "value", " VALUE=", " value=", " type=text/sitemap",
    "Local", "LOCAL", "local", "Lo", "cal", "localx", "Merge", "merge", "Name", "junk",
    "\"\"", "\"a b.htm\"", "x.htm", "a.chm::/b.hhc", "\"x>y\"", "\"<\"",
};

// An entry as help compilers write it, with one of the variations readers must
// treat as the reference does.
std::string RandomEntry(std::mt19937& random) {
  // Several of these hit rules of the reference: a name split over two attributes, a word without
  // '=', an empty value followed by ">>", which counts twice. The one with an unclosed quote hides
  // the markup after it up to the next quote.
  static const std::vector<std::string_view> kParams = {
      R"(<param name="Name" value="Intro">)",
      R"(<param name="Local" value="a.htm">)",
      R"(<param name="Local" value="">)",
      R"(<PARAM NAME=LOCAL VALUE=b.htm>)",
      R"(<param name="Lo" name="cal" value="c.htm">)",
      R"(<param name="Local" name="x" value="d.htm">)",
      R"(<param value="" name="Local" value="e.htm">)",
      R"(<param name = "Local" value = "f g.htm">)",
      R"(<param name=Local junk value=h.htm>)",
      R"(<param name="Merge" value="m.chm::/m.hhc">)",
      R"(<param name="Local" value="">>)",
      R"(<param name="Local)",
      R"(<param type="x" name="Local" value="i.htm">)",
      R"(<param name="Local" value="j.htm" value="">)",
      "<param\tname=Local\nvalue=k.htm>",
      "<param\r\nname=\"Local\" value=\"\">",
  };
  static const std::vector<std::string_view> kOpenings = {
      "<LI> <OBJECT type=\"text/sitemap\">\n", "<object>", "<OBJECT\ntype=\"text/sitemap\">", "<\tObject\t>"};
  // The last one has no '>', so a '<' that follows discards it and the object stays open into the
  // next entry.
  static const std::vector<std::string_view> kClosings = {"</OBJECT>\n", "</object\t>", "< /Object\n>", "</OBJECT"};
  std::uniform_int_distribution<std::size_t> pick(0, kParams.size() - 1);
  std::uniform_int_distribution<int> count(0, 3);
  // One range serves both the openings and the closings, so the two lists must keep four items
  // each.
  std::uniform_int_distribution<std::size_t> edge(0, 3);
  std::string entry(kOpenings[edge(random)]);
  // Counts down to 0 inclusive, which gives one to four params.
  for (int i = count(random); i >= 0; --i) entry.append(kParams[pick(random)]).append("\n  ");
  return entry.append(kClosings[edge(random)]);
}

// `pieces` counts fragments, not bytes; about three in ten are whole entries, the others single
// items of kPieces.
std::string RandomSitemap(std::mt19937& random, std::size_t pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::bernoulli_distribution entry(0.3);
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (entry(random)) text += RandomEntry(random);
    else text += kPieces[pick(random)];
  }
  return text;
}

TEST(SitemapCountTest, SmallSitemapsCutAnywhere) {
  // A fixed seed, so that a failing round comes up again on the next run.
  std::mt19937 random(20261223);
  for (int round = 0; round < 200; ++round) {
    // Sizes cycle from 1 to 12 pieces: round 13 gives 1 + 1 = 2.
    const std::string text = RandomSitemap(random, 1 + round % 12);
    SCOPED_TRACE(testing::PrintToString(text));
    // Tries each two-chunk cut, including the ones with an empty first or last chunk, so state is
    // carried over at every byte of the text.
    for (std::size_t split = 0; split <= text.size(); ++split) {
      const std::string_view view(text);
      ExpectSameAsFrozen({view.substr(0, split), view.substr(split)});
    }
    ExpectSameAsFrozen(RandomCuts(text, random, 7));
    // Stops at the first failing round, whose text the trace prints, instead of flooding the log
    // with later ones.
    if (HasFailure()) return;
  }
}

TEST(SitemapCountTest, LargeSitemapsInReaderChunks) {
  std::mt19937 random(4095);
  for (int round = 0; round < 60; ++round) {
    // Grows from 200 pieces in the first round to 200 + 40 * 59 = 2560 in the last.
    const std::string text = RandomSitemap(random, 200 + 40 * round);
    SCOPED_TRACE(round);
    ExpectSameAsFrozen(Every(text, CSitemapTokenizer::kChunkBytes));
    ExpectSameAsFrozen(Every(text, 64));
    ExpectSameAsFrozen(RandomCuts(text, random, 300));
    if (HasFailure()) return;
  }
}

// The tag text is kept to its first kMaxTagTextBytes bytes: a name or a '>' just
// inside or just past that point, in one chunk or cut anywhere near it.
TEST(SitemapCountTest, OverlongTagsAtTheCap) {
  const std::size_t cap = CSitemapTokenizer::kMaxTagTextBytes;
  const std::string entry = "<object><param name=Local value=a></object>";
  // The kept text is "param", the padding, then what still fits. With cap - 21 that leaves 16
  // bytes, "name=Local value": Local with an empty value, so in the reference each of the three
  // '>' counts, and the entry after them makes 4. From cap - 1 on the name is cut off and only
  // that entry counts, giving 1. With cap - 30 the whole tag fits.
  for (const std::size_t padding : {cap - 30, cap - 21, cap - 20, cap - 19, cap - 1, cap, cap + 1}) {
    SCOPED_TRACE(padding);
    const std::string text = "<object><param" + std::string(padding, ' ') + "name=Local value=\"\">>>" + entry;
    const std::string_view view(text);
    // The param's text starts at offset 9, just after its '<', so a cut there leaves an open tag
    // with no text yet. A cut at cap + 9 gives the first chunk exactly cap bytes of a long tag,
    // leaving no room for more; the cuts around it fall just short of or past that point.
    for (const std::size_t split : {std::size_t{0}, std::size_t{9}, cap - 1, cap + 9, cap + 10, cap + 11}) {
      ExpectSameAsFrozen({view.substr(0, split), view.substr(split)});
    }
    ExpectSameAsFrozen(Every(text, CSitemapTokenizer::kChunkBytes));
  }
}

// The length test keeps the substr offset from wrapping below zero and also turns down a path that
// is nothing but the extension.
bool IsSitemapName(std::string_view path) {
  return path.size() > 4 && (platform::EqualsNoCase(path.substr(path.size() - 4), ".hhc") ||
                             platform::EqualsNoCase(path.substr(path.size() - 4), ".hhk"));
}

// Callback for chm_enumerate: `context` is the caller's vector of paths, and the return value
// keeps the enumeration going.
int CollectSitemap(chmFile*, chmUnitInfo* unit, void* context) {
  if (IsSitemapName(unit->path)) static_cast<std::vector<std::string>*>(context)->emplace_back(unit->path);
  return CHM_ENUMERATOR_CONTINUE;
}

// Every sitemap of the real help files, cut as the reader cuts it and streamed by it.
TEST(SitemapCountTest, CorpusSitemaps) {
  namespace fs = std::filesystem;
  const fs::path corpus = CHMSEARCH_CORPUS_DIR;
  // A missing corpus skips the test, but one that is there without a single sitemap fails at the
  // final check.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int sitemapsRead = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".chm") continue;
    SCOPED_TRACE(entry.path().string());
    std::vector<std::string> sitemaps;
    // chm_lib is used directly only to list the paths; this handle is closed before CHMFile opens
    // the same file to read them.
    chmFile* handle = chm_open(entry.path().c_str());
    ASSERT_NE(handle, nullptr);
    chm_enumerate(handle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectSitemap, &sitemaps);
    chm_close(handle);
    CHMFile file;
    ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(entry.path().string())));
    for (const std::string& path : sitemaps) {
      SCOPED_TRACE(path);
      chmUnitInfo unit{};
      ASSERT_TRUE(file.ResolveObject(path, unit));
      const std::string text = file.RetrieveBytes(unit, 0, unit.length);
      // Views into `text`, cut at the reader's chunk size: since a NUL drops only the rest of its
      // own chunk, another size could give another count.
      const Chunks chunks = Every(text, CSitemapTokenizer::kChunkBytes);
      ExpectSameAsFrozen(chunks);
      CSitemapParser streamed(CSitemapParser::SITEMAP_COUNT);
      // Runs the real reading path over the same object, so its own chunking is checked against
      // the reference too, not just the parser fed by hand.
      StreamSitemap(file, unit, streamed);
      EXPECT_EQ(streamed.GetEntryCount(), Frozen(frozen_sitemap::Parser::kCount, chunks).entryCount);
      ++sitemapsRead;
    }
  }
  // Without this the test would pass even if no sitemap had been found and compared.
  EXPECT_GT(sitemapsRead, 0);
}

}  // namespace

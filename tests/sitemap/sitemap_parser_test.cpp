#include "sitemap/sitemap_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Mode = CSitemapParser::Mode;
constexpr Mode kCount = CSitemapParser::SITEMAP_COUNT;
constexpr Mode kMerge = CSitemapParser::SITEMAP_MERGE;

struct ParseOutcome {
  int32_t entryCount = 0;
  std::vector<std::string> merges;

  bool operator==(const ParseOutcome&) const = default;
};

ParseOutcome ParseChunks(Mode mode, const std::vector<std::string_view>& chunks) {
  ParseOutcome outcome;
  CSitemapParser parser(mode, &outcome.merges);
  for (const std::string_view chunk : chunks) parser.Parse(chunk);
  outcome.entryCount = parser.GetEntryCount();
  return outcome;
}

struct DocumentCase {
  const char* what;
  Mode mode;
  std::string_view text;
  int32_t entryCount;
  std::vector<std::string> merges;
};

TEST(SitemapParserTest, CountsAndCollectsEntries) {
  const std::vector<DocumentCase> cases = {
      {"merge entry, upper-case tags", kMerge,
       R"(<OBJECT type="text/sitemap"><PARAM NAME="Merge" VALUE="Sub/Part.chm::\Part.hhc"></OBJECT>)",
       1, {R"(Sub/Part.chm::\Part.hhc)"}},
      {"merge entry, mixed-case tags", kMerge,
       R"(<ObJeCt><Param name="mErGe" value="a.chm::/a.hhc"></oBjEcT>)", 1, {"a.chm::/a.hhc"}},
      {"first merge of an object wins", kMerge,
       "<object><param name=Merge value=a><param name=Merge value=b></object>", 1, {"a"}},
      {"unclosed object counts but is not stored", kMerge,
       "<object><param name=Merge value=a>", 1, {}},
      {"merge mode ignores Local", kMerge,
       "<object><param name=Local value=a.htm></object>", 0, {}},
      {"count mode ignores Merge", kCount,
       "<object><param name=Merge value=a.chm::/a.hhc></object>", 0, {}},
      {"two Local params count once", kCount,
       "<object><param name=Local value=a.htm><param name=Local value=b.htm></object>", 1, {}},
      {"empty first Local counts twice", kCount,
       R"(<object><param name="Local" value=""><param name="Local" value="b.htm"></object>)", 2, {}},
      {"Name only does not count", kCount,
       R"(<object><param name="Name" value="Intro"></object>)", 0, {}},
      {"param outside an object is ignored", kCount,
       "<param name=Local value=a.htm><object></object>", 0, {}},
      {"nested object is ignored, its /object closes the outer", kCount,
       "<object><object></object><param name=Local value=a.htm></object>", 0, {}},
      {"white space around the tag name", kCount,
       "< OBJECT ><\tparam name=Local value=a ></object >", 1, {}},
      {"tag name must be exactly object", kCount,
       "<objects><param name=Local value=a></objects>", 0, {}},
      {"'>' inside quotes belongs to the value", kMerge,
       R"(<object><param name=Merge value="x>y.chm::/t.hhc"></object>)", 1, {"x>y.chm::/t.hhc"}},
      {"stray quote between tags hides tags up to the next quote", kCount,
       "<object><param name=Local value=a></object> 5\" <object><param name=Local value=b>"
       "</object> 6\" <object><param name=Local value=c></object>",
       2, {}},
      {"unclosed quote inside a tag swallows the rest", kCount,
       "<object><param name=\"Local value=a></object><object><param name=Local value=b></object>",
       0, {}},
      {"stray '>' re-handles the previous tag", kCount,
       R"(<object><param name="Local" value="">></object>)", 2, {}},
      {"stray '>' after /object is harmless", kMerge,
       "<object><param name=Merge value=m></object>>", 1, {"m"}},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseChunks(c.mode, {c.text}), (ParseOutcome{c.entryCount, c.merges}));
  }
}

TEST(SitemapParserTest, TagSplitAtAnyPointParsesAsOneChunk) {
  const std::string_view text =
      R"(<html><OBJECT type="text/sitemap"><param name="Name" value="a > b">)"
      R"(<param name = "Local" value = "x y.htm"></OBJECT> "quoted <b>" )"
      "<object><param name=Merge value=Sub/Part.chm::\\Part.hhc></object>";
  for (const Mode mode : {kCount, kMerge}) {
    const ParseOutcome whole = ParseChunks(mode, {text});
    ASSERT_EQ(whole.entryCount, 1);
    for (std::size_t split = 0; split <= text.size(); ++split) {
      SCOPED_TRACE(split);
      EXPECT_EQ(ParseChunks(mode, {text.substr(0, split), text.substr(split)}), whole);
    }
  }
}

// The text of a tag is kept across chunks: a tag spread over three chunks is one tag,
// and a stray '>' in the next chunk re-handles the tag the previous chunk closed.
TEST(SitemapParserTest, TagTextOutlivesItsChunk) {
  EXPECT_EQ(ParseChunks(kCount, {"<object><param na", "me=Local val", "ue=a></object>"}), (ParseOutcome{1, {}}));
  EXPECT_EQ(ParseChunks(kCount, {R"(<object><param name="Local" value="">)", "></object>"}), (ParseOutcome{2, {}}));
  EXPECT_EQ(ParseChunks(kCount, {R"(<object><param name="Local" val)", R"(ue="">)", "  >", "></object>"}),
            (ParseOutcome{3, {}}));
}

TEST(SitemapParserTest, NulEndsItsChunkOnly) {
  using namespace std::string_view_literals;
  EXPECT_EQ(ParseChunks(kCount, {"<object><param name=Local value=a></object>\0"
                                 "<object><param name=Local value=b></object>"sv,
                                 "<object><param name=Local value=c></object>"}),
            (ParseOutcome{2, {}}));
  // The tag begun before the NUL goes on in the next chunk.
  EXPECT_EQ(ParseChunks(kMerge, {"<object><param name=Merge\0 junk>"sv, " value=m></object>"}),
            (ParseOutcome{1, {"m"}}));
}

TEST(SitemapParserTest, OverlongTagTextIsCapped) {
  const std::string hugeTag = "<object><param" + std::string(CSitemapParser::kMaxTagTextBytes, ' ') +
                              " name=Local value=a></object>";
  EXPECT_EQ(ParseChunks(kCount, {hugeTag}).entryCount, 0);
  EXPECT_EQ(ParseChunks(kCount, {hugeTag, "<object><param name=Local value=b></object>"}).entryCount,
            1);
}

struct ParamCase {
  std::string_view text;
  std::string name;
  std::string value;
};

TEST(SitemapParserTest, ParsesParamAttributes) {
  const std::vector<ParamCase> cases = {
      {R"( name = "Local" value = "a b.htm")", "local", "a b.htm"},
      {" name = Local value = a b.htm", "local", "a"},
      {R"( NAME="MeRgE" VALUE="Sub/Part.chm::\Part.hhc")", "merge", R"(Sub/Part.chm::\Part.hhc)"},
      {R"( type="text x" name=Local value=v)", "local", "v"},
      {" type=text/sitemap value=v", "", "v"},
      {" name=Local junk value=v", "local", ""},
      {R"( value=a value="b c")", "", "ab c"},
      {R"( name="Local)", "local", ""},
      {R"( name=Lo"cal)", "lo\"cal", ""},
      {R"( name=Local value="x"/)", "local", "x"},
      {" =x name=Local", "local", ""},
      {" name", "", ""},
      {"", "", ""},
      {"\vname\f=\rLocal\nvalue=x", "local", "x"},
      {" name=\xC4LOCAL value=a\xA0" "b", "\xC4local", "a\xA0" "b"},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CSitemapParser::PARAM_INFO param = CSitemapParser::ParseParam(c.text);
    EXPECT_EQ(param.name, c.name);
    EXPECT_EQ(param.value, c.value);
  }
}

}  // namespace

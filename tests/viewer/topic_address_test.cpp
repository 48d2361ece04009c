// Paths inside CHM files and references between the files of a help set.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "viewer/topic_address.h"

namespace {

using namespace viewer;

TEST(NormalizeInnerPath, KeepsPathsInsideTheFile) {
  struct Case {
    std::string path;
    std::optional<std::string> expected;
  };
  // A path is refused once ".." climbs above the root or nothing is left of it, so "a/.." fails
  // while "a/b/../c.htm" loses just "b". Names starting with "#", "$" or "::" are refused at the
  // root, but "images/#1.gif" is an ordinary file. The NUL case passes its length, 9, because the
  // literal alone would stop at "page".
  const Case cases[] = {
      {"page.htm", "/page.htm"},
      {"/page.htm", "/page.htm"},
      {"a/b/../c.htm", "/a/c.htm"},
      {"./a//b/./c.htm", "/a/b/c.htm"},
      {"a\\b.htm", "/a/b.htm"},
      {"a/b/", "/a/b"},
      {"a/..", std::nullopt},
      {"..", std::nullopt},
      {"../page.htm", std::nullopt},
      {"a/../../page.htm", std::nullopt},
      {"..\\page.htm", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"page\x01.htm", std::nullopt},
      {std::string("page\0.htm", 9), std::nullopt},
      {"#SYSTEM", std::nullopt},
      {"/$FIftiMain", std::nullopt},
      {"::DataSpace/NameList", std::nullopt},
      {"images/#1.gif", "/images/#1.gif"},
      {"caf\xC3\xA9.htm", "/caf\xC3\xA9.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeInnerPath(c.path), c.expected) << c.path;
}

TEST(ResolveInnerPath, ResolvesAgainstThePagesFolder) {
  struct Case {
    std::string base;
    std::string reference;
    std::optional<std::string> expected;
  };
  // The last part of the base is a file name and is dropped, so "/sub/toc.hhc" resolves from
  // "/sub/". One ".." then reaches the root and a second leaves the file, which gives no path.
  const Case cases[] = {
      {"/toc.hhc", "page.htm", "/page.htm"},
      {"/sub/toc.hhc", "page.htm", "/sub/page.htm"},
      {"/sub/toc.hhc", "/page.htm", "/page.htm"},
      {"/sub/toc.hhc", "../page.htm", "/page.htm"},
      {"/sub/toc.hhc", "../../page.htm", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveInnerPath(c.base, c.reference), c.expected) << c.reference;
}

TEST(ParseChmReference, NamesTheFileAndThePathInsideIt) {
  struct Case {
    std::string reference;
    bool parsed;
    std::string fileName;
    std::string innerPath;
  };
  // What precedes the file name, be it a scheme or folders with either slash, is dropped, and the
  // name keeps its letter case. The inner path is what follows "::" unchanged, so "formatting.htm"
  // gets no slash here. Without "::" or a name ending in .chm before it there is no reference.
  const Case cases[] = {
      {"ms-its:editing.chm::/formatting.htm", true, "editing.chm", "/formatting.htm"},
      {"MS-ITS:Editing.CHM::/formatting.htm", true, "Editing.CHM", "/formatting.htm"},
      {"mk:@MSITStore:C:\\Help\\editing.chm::/a/b.htm", true, "editing.chm", "/a/b.htm"},
      {"its:editing.chm::/formatting.htm", true, "editing.chm", "/formatting.htm"},
      {"editing.chm::/formatting.htm", true, "editing.chm", "/formatting.htm"},
      {"sub/editing.chm::formatting.htm", true, "editing.chm", "formatting.htm"},
      {"formatting.htm", false, "", ""},
      {"notes.txt::/a.htm", false, "", ""},
      {"::/a.htm", false, "", ""},
  };
  for (const Case& c : cases) {
    const auto reference = ParseChmReference(c.reference);
    ASSERT_EQ(reference.has_value(), c.parsed) << c.reference;
    // An expected refusal has no fields to compare, and reading them from an empty optional would
    // be undefined.
    if (!reference) continue;
    EXPECT_EQ(reference->chmFileName, c.fileName) << c.reference;
    EXPECT_EQ(reference->innerPath, c.innerPath) << c.reference;
  }
}

TEST(TopicUrl, EncodesEverythingButUnreservedBytesAndSlashes) {
  // The "%" of the path becomes "%25", so "c%d.htm" cannot be taken for an escape when the address
  // is decoded.
  EXPECT_EQ(TopicUrl(3, "/a b/c%d.htm"), "/topic/3/a%20b/c%25d.htm");
  EXPECT_EQ(TopicUrl(0, "/caf\xC3\xA9.htm", "#part one"), "/topic/0/caf%C3%A9.htm#part%20one");
  // The leading "#" of the fragment stays and the rest is encoded, so a quote or bracket in it
  // cannot end an href attribute that holds the address.
  EXPECT_EQ(TopicUrl(1, "/x.htm", "#\"><script>"), "/topic/1/x.htm#%22%3E%3Cscript%3E");
}

TEST(ParseTopicRequest, TakesADecimalIndexAndTheRest) {
  struct Case {
    std::string path;
    bool parsed;
    std::size_t index;
    std::string rest;
  };
  // The rest comes without its leading slash and is empty when nothing follows the index. The
  // whole segment must be digits, so "1x" fails, and twenty nines, which do not fit in 64 bits,
  // are refused instead of wrapping to some other index.
  const Case cases[] = {
      {"/topic/0/a.htm", true, 0, "a.htm"},
      {"/topic/12/sub/a.htm", true, 12, "sub/a.htm"},
      {"/topic/4", true, 4, ""},
      {"/topic//a.htm", false, 0, ""},
      {"/topic/-1/a.htm", false, 0, ""},
      {"/topic/1x/a.htm", false, 0, ""},
      {"/topic/99999999999999999999/a.htm", false, 0, ""},
      {"/other/0/a.htm", false, 0, ""},
  };
  for (const Case& c : cases) {
    const auto request = ParseTopicRequest(c.path);
    ASSERT_EQ(request.has_value(), c.parsed) << c.path;
    if (!request) continue;
    EXPECT_EQ(request->fileIndex, c.index) << c.path;
    EXPECT_EQ(request->rest, c.rest) << c.path;
  }
}

}  // namespace

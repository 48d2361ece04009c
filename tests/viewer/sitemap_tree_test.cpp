// The contents tree of one sitemap: nesting, values, limits.
#include <gtest/gtest.h>

#include <string>

#include "viewer/sitemap_tree.h"

namespace {

using viewer::ReadSitemapTree;
using viewer::SitemapEntry;
using viewer::SitemapLimits;

// Both arguments go into the attributes unescaped, so a double quote in either would end the value
// early, while markup such as "<script>" passes through as written.
std::string Entry(const std::string& name, const std::string& local) {
  return "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name +
         "\"><param name=\"Local\" value=\"" + local + "\"></OBJECT>\n";
}

// "name(child,child(grandchild))" for comparing shapes.
std::string Shape(const std::vector<SitemapEntry>& entries) {
  std::string out;
  for (const SitemapEntry& entry : entries) {
    if (!out.empty()) out += ",";
    // An entry that merges another file is shown by its target with "merge:" in front, and its
    // name is left out.
    out += entry.merge.empty() ? entry.name : "merge:" + entry.merge;
    if (!entry.children.empty()) out += "(" + Shape(entry.children) + ")";
  }
  return out;
}

TEST(ReadSitemapTree, ListsAfterAnEntryHoldItsChildren) {
  // The list after Book holds Chapter, whose own list holds Section, and then the merge entry, so
  // both become children of Book. The leading site properties object must not turn into an entry.
  const std::string sitemap =
      "<HTML><BODY><OBJECT type=\"text/site properties\"><param name=\"Window Styles\" value=\"0x800025\"></OBJECT>\n"
      "<UL>\n" + Entry("Intro", "intro.htm") + Entry("Book", "book.htm") +
      "<UL>\n" + Entry("Chapter", "ch.htm") + "<UL>" + Entry("Section", "s.htm") + "</UL>\n" +
      "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Merge\" value=\"part.chm::/part.hhc\"></OBJECT>\n"
      "</UL>\n" + Entry("End", "end.htm") + "</UL></BODY></HTML>";
  const auto tree = ReadSitemapTree(sitemap);
  EXPECT_EQ(Shape(tree), "Intro,Book(Chapter(Section),merge:part.chm::/part.hhc),End");
  EXPECT_EQ(tree.at(1).local, "book.htm");
}

TEST(ReadSitemapTree, KeepsValuesAsWrittenWithMarkupInsideQuotes) {
  const auto tree = ReadSitemapTree("<UL>" + Entry("<script>x()</script> &amp; more", "a b.htm") + "</UL>");
  // This has to stop the test, since tree[0] below would read past an empty result.
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].name, "<script>x()</script> &amp; more");
  EXPECT_EQ(tree[0].local, "a b.htm");
}

TEST(ReadSitemapTree, DamagedSitemapsGiveWhatCouldBeRead) {
  struct Case {
    std::string text;
    std::string shape;
  };
  // Text cut off inside a value loses that entry but keeps A. Surplus closing tags are ignored,
  // lists opened before any entry add no level, an object without a name is dropped, and a NUL
  // ends the reading, so B is lost. The NUL is appended as a std::string because a "\0" literal
  // would append nothing.
  const Case cases[] = {
      {"", ""},
      {"<UL>" + Entry("A", "a.htm") + "<LI><OBJECT><param name=\"Name\" value=\"cut", "A"},
      {"</UL></UL>" + Entry("A", "a.htm") + "</UL>", "A"},
      {"<UL><UL><UL>" + Entry("A", "a.htm"), "A"},
      {"<OBJECT><param name=\"Local\" value=\"nameless.htm\"></OBJECT>", ""},
      {std::string("<UL>") + Entry("A", "a.htm") + std::string(1, '\0') + Entry("B", "b.htm"), "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(ReadSitemapTree(c.text)), c.shape) << c.text;
}

TEST(ReadSitemapTree, DeepNestingAndManyEntriesAreBounded) {
  std::string deep;
  // No list is closed, so each entry would sit one level below the one before it, 1000 deep
  // without a limit.
  for (int i = 0; i < 1000; ++i) deep += Entry("E", "e.htm") + "<UL>";
  SitemapLimits limits;
  limits.maxDepth = 4;
  std::vector<SitemapEntry> tree = ReadSitemapTree(deep, limits);
  std::size_t depth = 0;
  // Follows the last entry of each level and stops at the first empty one, so back() is not called
  // on an empty vector.
  for (const std::vector<SitemapEntry>* level = &tree; !level->empty(); level = &level->back().children) ++depth;
  EXPECT_LE(depth, 4u);

  std::string many = "<UL>";
  for (int i = 0; i < 50; ++i) many += Entry("E", "e.htm");
  limits.maxEntries = 10;
  EXPECT_EQ(ReadSitemapTree(many, limits).size(), 10u);
}

}  // namespace

// Reducing topic pages to lines of body text, and cutting a page after its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_string.h"
#include "topics/chm_intruder.h"

namespace {

using platform::Widen;

struct Extraction {
  const char* page;
  bool extracted;
  const char* text;  // the text afterwards: the lines, or the page itself when not extracted
};

TEST(ExtractBodyText, ReducesPagesToBodyLines) {
  const std::vector<Extraction> cases = {
      // Comments go, markup goes, the words around them join up.
      {"<html><body>\nHello <b>world</b><!-- a --> again<!-- b -->\n</body></html>", true,
       "Hello world again\n"},
      // Markers match in any letter case; the text keeps its own.
      {"<HTML><BODY bgcolor=white>\nMixed <B>Case</B> Text\n</BODY></HTML>", true,
       "Mixed Case Text\n"},
      // Only the body is read: the title is not text of the page.
      {"<html><head><title>Title line</title></head>\n<body>\nBody line\n</body></html>", true,
       "Body line\n"},
      {"<html><body>\n<script type=\"text/javascript\">var x = 1 < 2;</script>Text after\n</body>",
       true, "Text after\n"},
      {"<html><body>\n<style>p { color: red; }</style>Styled text\n</body>", true,
       "Styled text\n"},
      {"<html><body>\n<SCRIPT>a()</SCRIPT><Style>b</STYLE>Both gone\n</body>", true, "Both gone\n"},
      // A non-breaking space reference is deleted, not made a space; other entities stay.
      {"<html><body>\na&#160;b and&#160; c &amp; d\n</body>", true, "ab and c &amp; d\n"},
      // Runs of spaces become one; lines are trimmed of white space, carriage returns too.
      {"<html><body>\r\n  two   spaces  \r\n\tTabbed line\t\r\n</body>", true,
       "two spaces\nTabbed line\n"},
      // Lines of one or two characters are separators, not text.
      {"<html><body>\n|\n\xC2\xA9\nab\nabc\n</body>", true, "abc\n"},
      // Every kept line ends with a line feed; the text after the last one is a line too.
      {"<html><body>\nFirst line\nSecond line\nlast line</body>", true,
       "First line\nSecond line\nlast line\n"},
      // A body on a single line, as chmcmd writes short pages, keeps its text.
      {"<html><body>Hello world</body></html>", true, "Hello world\n"},
      {"<html><body><p>ab</p></body></html>", false, "<html><body><p>ab</p></body></html>"},
      // "<body" opening the text starts the body there; a page written without one
      // has its body after the head, else after the title, else from its start; a
      // body without its end runs to the end of the page.
      {"<body>\nHello world\n</body>", true, "Hello world\n"},
      {"<html><head><title>Title</title></head>\n<p>After the head</p></html>", true, "After the head\n"},
      {"<title>Title</title>\n<p>After the title</p>", true, "After the title\n"},
      {"<html>\nNo body here\n</html>", true, "No body here\n"},
      {"<html><body>\nUnended body\n", true, "Unended body\n"},
      // A tag that would end the head, never closed, leaves no body.
      {"<html><head><title>Title</title></head", false, "<html><head><title>Title</title></head"},
      // A page of nothing but markup leaves nothing.
      {"<html><body><!-- only a comment --></body>", false,
       "<html><body><!-- only a comment --></body>"},
      {"", false, ""},
  };
  for (const Extraction& c : cases) {
    std::u16string text = Widen(c.page);
    EXPECT_EQ(CHMIntruder::ExtractBodyText(text), c.extracted) << c.page;
    EXPECT_EQ(platform::Utf16ToUtf8(text), c.text) << c.page;
  }
}

TEST(ExtractBodyText, UnclosedMarkersRemoveTheRestOfTheText) {
  const std::vector<Extraction> cases = {
      {"<html><body>\nKept text\n<!-- never closed\nLost text\n</body>", true, "Kept text\n"},
      {"<html><body>\nKept text\n<script>lost()\nLost text\n</body>", true, "Kept text\n"},
      {"<html><body>\nKept text\n<style>\nLost text\n</body>", true, "Kept text\n"},
      // The whole body behind an unclosed comment: nothing is left.
      {"<html><body><!--\nLost text\n</body>", false, "<html><body><!--\nLost text\n</body>"},
  };
  for (const Extraction& c : cases) {
    std::u16string text = Widen(c.page);
    EXPECT_EQ(CHMIntruder::ExtractBodyText(text), c.extracted) << c.page;
    EXPECT_EQ(platform::Utf16ToUtf8(text), c.text) << c.page;
  }
}

TEST(ExtractBodyText, ClosingMarkerIsSearchedAfterTheOpeningOne) {
  const std::vector<Extraction> cases = {
      // "<!-->" does not close itself: the comment runs to the next "-->".
      {"<html><body>\n<!-->Hidden\n-->Shown text\n</body>", true, "Shown text\n"},
      // Each comment ends at its own first "-->".
      {"<html><body>\nOne<!-- x -->Two<!-- y -->Three\n</body>", true, "OneTwoThree\n"},
  };
  for (const Extraction& c : cases) {
    std::u16string text = Widen(c.page);
    EXPECT_EQ(CHMIntruder::ExtractBodyText(text), c.extracted) << c.page;
    EXPECT_EQ(platform::Utf16ToUtf8(text), c.text) << c.page;
  }
}

TEST(ExtractBodyText, RemovalThatJoinsAMarkerRemovesThatOneToo) {
  // Taking out the inner comment leaves "<!" and "-- outer -->" side by side, which
  // is a comment again.
  std::u16string text = Widen("<html><body>\nA<!<!-- inner -->-- outer -->B text\n</body>");
  ASSERT_TRUE(CHMIntruder::ExtractBodyText(text));
  EXPECT_EQ(text, u"AB text\n");
}

TEST(ExtractBodyText, KeepsCharactersBeyondLatin) {
  std::u16string text = u"<html><body>\n\u041f\u0435\u0447\u0430\u0442\u044c \u4e2d\u6587\n</body>";
  ASSERT_TRUE(CHMIntruder::ExtractBodyText(text));
  EXPECT_EQ(text, u"\u041f\u0435\u0447\u0430\u0442\u044c \u4e2d\u6587\n");
}

TEST(ExtractBodyText, ManyTagsAreRemovedInLinearTime) {
  // A quadratic removal would take minutes on this; it must stay well under a second.
  std::u16string text = u"<html><body>\n";
  for (int i = 0; i < 200000; ++i) text += u"<b>x</b><!-- c -->";
  text += u"\n</body>";
  ASSERT_TRUE(CHMIntruder::ExtractBodyText(text));
  EXPECT_EQ(text.size(), 200001u);
}

struct DocumentEnd {
  const char* text;
  const char* cut;
};

TEST(CutAfterDocumentEnd, EndsTheTextAfterTheClosingHtmlTag) {
  const std::vector<DocumentEnd> cases = {
      {"<html><body>x</body></html>\ntrailing bytes", "<html><body>x</body></html>"},
      {"<HTML>x</HTML >more", "<HTML>x</HTML >"},
      {"<html>x</html   >more", "<html>x</html   >"},
      // No end of document, or one at the very start: nothing is cut.
      {"<html><body>x</body>", "<html><body>x</body>"},
      {"</html>rest", "</html>rest"},
      // Only spaces after the marker.
      {"<html>x</html   ", "<html>x</html   "},
      // "/html" without its "<" is no end: in an address, a doctype, a content type.
      {"<a href=\"/html/a.htm\">a</a></html>junk", "<a href=\"/html/a.htm\">a</a></html>"},
      {"<a href=\"/html/a.htm\">a</a>/html>junk", "<a href=\"/html/a.htm\">a</a>/html>junk"},
      // "</html" not closed by ">": the text ends one character after the next one.
      {"<p>a</htmlx b</html>junk", "<p>a</htmlx b</html>"},
      {"<p>a</htmlx b</HTMLYjunk", "<p>a</htmlx b</HTMLY"},
      {"<p>a</htmlx b</html", "<p>a</htmlx b</html"},
      {"<p>a</htmlx no end", "<p>a</htmlx no end"},
  };
  for (const DocumentEnd& c : cases) {
    std::u16string text = Widen(c.text);
    CHMIntruder::CutAfterDocumentEnd(text);
    EXPECT_EQ(platform::Utf16ToUtf8(text), c.cut) << c.text;
  }
}

TEST(CutAfterDocumentEnd, AnHtml4HeadKeepsItsBody) {
  const std::string page =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
      "\"http://www.w3.org/TR/html4/loose.dtd\">\n<html><head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<title>Page</title></head>\n<body>\nThe body of the page\n</body></html>\n";
  std::u16string text = Widen(page + "after the document");
  CHMIntruder::CutAfterDocumentEnd(text);
  EXPECT_EQ(platform::Utf16ToUtf8(text), page.substr(0, page.size() - 1));
  ASSERT_TRUE(CHMIntruder::ExtractBodyText(text));
  EXPECT_EQ(text, u"The body of the page\n");
}

}  // namespace

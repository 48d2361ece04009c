// The text transformations of served content: links across CHM files in pages,
// character references in contents names, content types.
#include <gtest/gtest.h>

#include <string>

#include "viewer/chm_link_rewriter.h"
#include "viewer/mime_types.h"
#include "platform/html_entities.h"
#include "platform/wide_string.h"

namespace {

using namespace viewer;

// The scheme in front of the file name is replaced by "/topic/2/", where 2 is the number passed as
// the second argument; the rest of the value is kept.
TEST(RewriteChmLinks, TurnsCompiledHelpUrlsInValuesIntoTopicPaths) {
  struct Case {
    std::string html;
    std::string expected;
  };
  // The value may be quoted, unquoted, inside url() or a string in a script. For example,
  // "mk:@MSITStore:C:\h\e.chm::/f.htm" loses only its scheme and keeps drive and backslashes. A
  // link without a scheme, or a scheme with no file after it, stays as it is.
  const Case cases[] = {
      {R"(<a href="ms-its:editing.chm::/formatting.htm">)", R"(<a href="/topic/2/editing.chm::/formatting.htm">)"},
      {R"(<a href='MS-ITS:e.chm::/f.htm'>)", R"(<a href='/topic/2/e.chm::/f.htm'>)"},
      {R"(<a href=mk:@MSITStore:C:\h\e.chm::/f.htm>)", R"(<a href=/topic/2/C:\h\e.chm::/f.htm>)"},
      {R"(<img src = "its:e.chm::/i.gif">)", R"(<img src = "/topic/2/e.chm::/i.gif">)"},
      {R"x(<div style="background: url(ms-its:e.chm::/b.gif)">)x",
       R"x(<div style="background: url(/topic/2/e.chm::/b.gif)">)x"},
      {R"(location.href = "ms-its:e.chm::/x.htm";)", R"(location.href = "/topic/2/e.chm::/x.htm";)"},
      // Prose naming a scheme stays as written.
      {"<p>Type ms-its: in the address bar.</p>", "<p>Type ms-its: in the address bar.</p>"},
      {R"(<a href="e.chm::/f.htm">)", R"(<a href="e.chm::/f.htm">)"},
      {"", ""},
      {"ms-its:", "ms-its:"},
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteChmLinks(c.html, 2), c.expected) << c.html;
}

TEST(DecodeHtmlEntities, DecodesNamedAndNumericReferences) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // &#x1F600; lies beyond 16 bits, so it takes two UTF-16 units and comes out as four UTF-8 bytes.
  // References to 0, to a surrogate (D800), past 10FFFF or too large for 32 bits stay as written,
  // as do unknown names and "&amp" without its semicolon. Decoding runs once: in "&&amp;;" only
  // the middle part changes, giving "&&;".
  const Case cases[] = {
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"&lt;script&gt;", "<script>"},
      {"&quot;q&quot; &apos;a&apos;", "\"q\" 'a'"},
      {"caf&#233; &#xE9; &#x1F600;", "caf\xC3\xA9 \xC3\xA9 \xF0\x9F\x98\x80"},
      {"&nbsp;", "\xC2\xA0"},
      {"&unknown; &amp &#; &#0; &#xD800; &#x110000; &#99999999999;", "&unknown; &amp &#; &#0; &#xD800; &#x110000; &#99999999999;"},
      {"&&amp;;", "&&;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(platform::DecodeHtmlEntities(platform::Utf8ToUtf16(c.text))), c.expected)
        << c.text;
  }
}

TEST(MimeTypeForPath, GoesByExtensionInAnyCase) {
  struct Case {
    std::string path;
    std::string type;
  };
  // Only an extension on the last part of the path counts, so "/dir.htm/file" is not taken for
  // HTML. Unknown and absent extensions both get application/octet-stream.
  const Case cases[] = {
      {"/a.htm", "text/html"},        {"/a.HTML", "text/html"},        {"/s.css", "text/css"},
      {"/x.js", "text/javascript"},   {"/i.GIF", "image/gif"},         {"/i.jpeg", "image/jpeg"},
      {"/i.png", "image/png"},        {"/v.svg", "image/svg+xml"},     {"/a.exe", "application/octet-stream"},
      {"/dir.htm/file", "application/octet-stream"},                   {"/noextension", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(MimeTypeForPath(c.path), c.type) << c.path;
}

}  // namespace

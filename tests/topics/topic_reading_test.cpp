// Reading topic pages out of CHM files, and the summaries cut from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"
#include "topics/chm_intruder.h"

namespace {

using platform::Widen;
using testing_support::AppendU16;
using testing_support::AppendU32;
using testing_support::ChmWriter;
using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::TempDir;
using Keywords = std::vector<std::u16string>;

// The CHM classes are given their paths as UTF-16 strings.
std::u16string W(const std::filesystem::path& path) { return Widen(path.string()); }

// A help set compiled by chmcmd once for all tests of this file.
class CompiledTopics : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite. All tests then share one
  // compiled file, so they must only read it.
  static void SetUpTestSuite() {
    folder = new TempDir;
    FixtureChm chm;
    chm.name = "topics";
    // Each topic is a path, a title and a body. In the first, one paragraph holds only "margin"
    // while the next holds both "print" and "margin", which decides the summary tests. The last
    // body has no line feed at all.
    chm.topics = {
        {"Print.htm", "Printing",
         "\n<h1>Printing</h1>\n<p>Use this dialog to set paper size and margins.</p>\n"
         "<p>Print the page margins as shown in the preview window</p>\n"},
        {"html/Setup.htm", "Setup",
         "\n<h1>Setup</h1>\n<!-- internal note -->\n<p>Install the program on every computer "
         "you print from.</p>\n"},
        {"single.htm", "Single", "<p>The whole body stands on a single line here.</p>"},
    };
    chmPath = new std::filesystem::path(CompileChm(folder->path(), chm));
  }
  static void TearDownTestSuite() {
    delete chmPath;
    delete folder;
  }

  static inline TempDir* folder = nullptr;
  static inline std::filesystem::path* chmPath = nullptr;
};

TEST_F(CompiledTopics, ReadsAPageWhateverTheLetterCaseOfItsPath) {
  // The last path also has a leading slash, which must find the same page as the path without one.
  for (const char16_t* path : {u"Print.htm", u"print.htm", u"PRINT.HTM", u"/print.htm"}) {
    CHMIntruder intruder(W(*chmPath));
    std::u16string text;
    ASSERT_EQ(intruder.ReadTopic(path, text), kTopicOk);
    EXPECT_TRUE(platform::StartsWithNoCase(text, u"<!DOCTYPE")) << platform::Utf16ToUtf8(path);
    // The line feed after "</html>" is cut off with everything after the document.
    EXPECT_TRUE(text.ends_with(u"</body></html>")) << platform::Utf16ToUtf8(path);
    // Extraction replaces the page in `text`, so the checks of the raw page have to come before
    // it.
    ASSERT_TRUE(CHMIntruder::ExtractBodyText(text));
    EXPECT_EQ(text, u"Printing\nUse this dialog to set paper size and margins.\n"
                    u"Print the page margins as shown in the preview window\n");
  }
}

TEST_F(CompiledTopics, ReadsAPageInsideAFolder) {
  CHMIntruder intruder(W(*chmPath));
  std::u16string text;
  ASSERT_EQ(intruder.ReadTopic(u"HTML/setup.htm", text), kTopicOk);
  ASSERT_TRUE(CHMIntruder::ExtractBodyText(text));
  // The line of the comment is empty once the comment is removed and is dropped, so the paragraph
  // follows the heading directly.
  EXPECT_EQ(text, u"Setup\nInstall the program on every computer you print from.\n");
}

TEST_F(CompiledTopics, MissingPagesAndFoldersLeaveTheTextUntouched) {
  CHMIntruder intruder(W(*chmPath));
  // The status is kTopicOk for all of these, so a caller learns that there is no page only from
  // the text being unchanged. A folder is not a page, with or without its slash, and "#top" is not
  // stripped from a path: Print.htm exists, yet this finds nothing.
  for (const char16_t* path : {u"missing.htm", u"html/", u"html", u"", u"Print.htm#top"}) {
    std::u16string text = u"kept";
    EXPECT_EQ(intruder.ReadTopic(path, text), kTopicOk) << platform::Utf16ToUtf8(path);
    EXPECT_EQ(text, u"kept") << platform::Utf16ToUtf8(path);
  }
}

TEST_F(CompiledTopics, AFileThatCannotBeOpenedFails) {
  const std::filesystem::path notChm = folder->Write("not.chm", "not a CHM file");
  // Two ways to fail: no file at that path, and a file whose bytes are not a CHM.
  for (const std::filesystem::path& path : {folder->path() / "absent.chm", notChm}) {
    CHMIntruder intruder(W(path));
    EXPECT_EQ(intruder.OpenStorage(), kTopicFail);
    std::u16string text = u"kept";
    // Reading after a failed open must report the failure again, unlike a missing page in a good
    // file, which gives kTopicOk.
    EXPECT_EQ(intruder.ReadTopic(u"Print.htm", text), kTopicFail);
    EXPECT_TRUE(IsTopicFailure(kTopicFail));
    EXPECT_EQ(text, u"kept");
    std::u16string summary = u"earlier";
    intruder.GetSummary(u"Print.htm", {u"print"}, summary, 1033);
    // A summary that cannot be made shows as the caller's string left alone, neither cleared nor
    // replaced.
    EXPECT_EQ(summary, u"earlier");
  }
}

TEST_F(CompiledTopics, SummaryIsTheLineWithTheMostKeywords) {
  CHMIntruder intruder(W(*chmPath));
  std::u16string summary;
  intruder.GetSummary(u"print.htm", {u"print", u"margin"}, summary, 1033);
  // This line has ten words, within the 5 to 24 a candidate needs, and both keywords; the
  // paragraph before it has only "margin".
  EXPECT_EQ(summary, u"Print the page margins as shown in the preview window...");
  // 1033 is not among the five languages summarised by character count.
  EXPECT_FALSE(intruder.UsesCharCountClass());
}

TEST_F(CompiledTopics, AMissingPageLeavesTheSummaryUntouchedAOneLineBodyGivesOne) {
  CHMIntruder intruder(W(*chmPath));
  std::u16string summary = u"earlier";
  intruder.GetSummary(u"missing.htm", {u"single"}, summary, 1033);
  EXPECT_EQ(summary, u"earlier");
  // A body written on one line keeps its text.
  intruder.GetSummary(u"single.htm", {u"single"}, summary, 1033);
  // The line ends in a full stop and so gets two more dots, not three.
  EXPECT_EQ(summary, u"The whole body stands on a single line here...");
}

TEST_F(CompiledTopics, ABorrowedOpenFileGivesTheSameSummaries) {
  CHMFile file;
  ASSERT_TRUE(file.Open(W(*chmPath)));
  const Keywords keywords = {u"print", u"margin"};
  for (const char16_t* path : {u"Print.htm", u"html/setup.htm", u"single.htm"}) {
    // 1033 takes the summary by keywords and 2052 the one by character count, so both ways are
    // compared.
    for (const uint32_t lcid : {1033u, 2052u}) {
      std::u16string byPath = u"unset";
      std::u16string borrowed = u"unset";
      CHMIntruder(W(*chmPath)).GetSummary(path, keywords, byPath, lcid);
      // This intruder is destroyed at the end of the statement. It must not close the file it
      // borrowed, or the next round would read from a closed one.
      CHMIntruder(file).GetSummary(path, keywords, borrowed, lcid);
      EXPECT_EQ(borrowed, byPath) << platform::Utf16ToUtf8(path) << " " << lcid;
    }
  }
  // Many reads through one intruder, and the file is still the caller's and open.
  CHMIntruder intruder(file);
  for (int i = 0; i < 3; ++i) {
    std::u16string summary;
    intruder.GetSummary(u"Print.htm", keywords, summary, 1033);
    EXPECT_EQ(summary, u"Print the page margins as shown in the preview window...");
  }
  EXPECT_TRUE(file.IsOpen());
}

TEST(BorrowedFile, AClosedFileFails) {
  CHMFile closed;
  // The intruder is given a file that was never opened and has no path to open it by, so opening
  // and reading both fail.
  CHMIntruder intruder(closed);
  std::u16string text = u"kept";
  EXPECT_EQ(intruder.OpenStorage(), kTopicFail);
  EXPECT_EQ(intruder.ReadTopic(u"a.htm", text), kTopicFail);
  EXPECT_EQ(text, u"kept");
}

// Hand-made CHM files, to place exact page bytes.
class CraftedTopics : public ::testing::Test {
 protected:
  static std::string LanguageRecord(uint32_t lcid) {
    std::string system;
    AppendU32(system, 3);  // version
    AppendU16(system, 4);  // the record that holds the language
    // The length of the record's data: the four bytes of the language that follow.
    AppendU16(system, 4);
    AppendU32(system, lcid);
    return system;
  }
  // Writes the entries added so far, under the same name on each call. A test must add its pages
  // before it calls this, Read or Summary.
  std::filesystem::path Write() {
    const std::filesystem::path path = dir.path() / "crafted.chm";
    writer.WriteTo(path);
    return path;
  }
  std::u16string Read(const std::string& topic) {
    CHMIntruder intruder(W(Write()));
    // The starting value lets a test tell a page that gave no text from one that was read.
    std::u16string text = u"untouched";
    EXPECT_EQ(intruder.ReadTopic(Widen(topic), text), kTopicOk);
    return text;
  }
  struct SummaryRead {
    std::u16string text;
    bool byCharCount = false;
  };
  // The summary of `topic` cut by a reader of the written file, and whether that
  // reader cut it by character count.
  SummaryRead Summary(const std::u16string& topic, const std::vector<std::u16string>& keywords,
                      uint32_t lcid) {
    CHMIntruder intruder(W(Write()));
    SummaryRead read;
    intruder.GetSummary(topic, keywords, read.text, lcid);
    // Asked after GetSummary and of the same intruder, because the language is handed over in that
    // call.
    read.byCharCount = intruder.UsesCharCountClass();
    return read;
  }

  // GoogleTest builds a new fixture object for each test, so the folder and the list of entries
  // start empty every time.
  TempDir dir;
  ChmWriter writer;
};

TEST_F(CraftedTopics, PagesAreDecodedInTheCodePageOfTheFilesLanguage) {
  writer.AddFile("/#SYSTEM", LanguageRecord(1049));
  // "Печать" in Windows-1251, and the same word in UTF-8.
  writer.AddFile("/cp1251.htm", "<html><body>\n\xCF\xE5\xF7\xE0\xF2\xFC\n</body></html>");
  writer.AddFile("/utf8.htm",
                 "<html><body>\n\xD0\x9F\xD0\xB5\xD1\x87\xD0\xB0\xD1\x82\xD1\x8C\n</body></html>");
  for (const char* topic : {"cp1251.htm", "utf8.htm"}) {
    // Both pages must give the same word although the file has one language and neither page
    // declares a character set: the UTF-8 bytes are recognised as such and not read as
    // Windows-1251.
    EXPECT_EQ(Read(topic), u"<html><body>\n\u041f\u0435\u0447\u0430\u0442\u044c\n</body></html>")
        << topic;
  }
}

TEST_F(CraftedTopics, CharacterCountSummaryForItsLanguages) {
  writer.AddFile("/#SYSTEM", LanguageRecord(1049));
  std::string cyrillic;
  for (int i = 0; i < 30; ++i) cyrillic += "\xE0\xE1 ";  // "аб " in Windows-1251
  writer.AddFile("/ru.htm", "<html><body>\n\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA\n" + cyrillic +
                                "\n</body></html>");
  const SummaryRead summary = Summary(u"ru.htm", {}, 1049);
  EXPECT_TRUE(summary.byCharCount);
  std::u16string expected;
  // Only characters above ASCII count towards the 25. Twelve groups of two letters make 24, their
  // spaces are copied uncounted, and the next letter is the 25th and last. The heading line is
  // skipped.
  for (int i = 0; i < 12; ++i) expected += u"\u0430\u0431 ";
  expected += u"\u0430...";
  EXPECT_EQ(summary.text, expected);
}

TEST_F(CraftedTopics, AnEnglishPageInACharacterCountLanguageGetsABoundedSummary) {
  writer.AddFile("/#SYSTEM", LanguageRecord(2052));
  std::string changes;
  // These 30,000 characters are all ASCII, so the count of 25 is never reached and the limit of
  // 200 characters ends the summary.
  for (int i = 0; i < 2000; ++i) changes += "Fixed a crash. ";
  writer.AddFile("/changes.htm", "<html><body>\n<h1>Archived Changes</h1>\n<p>" + changes +
                                     "</p>\n</body></html>");
  const SummaryRead summary = Summary(u"changes.htm", {}, 2052);
  EXPECT_TRUE(summary.byCharCount);
  std::u16string expected;
  while (expected.size() < 200) expected += u"Fixed a crash. ";
  // The text repeats every 15 characters: 14 copies make 210, and the cut leaves 13 whole copies
  // and "Fixed".
  expected.resize(200);
  EXPECT_EQ(summary.text, expected + u"...");
}

TEST_F(CraftedTopics, AnHtml4PageKeepsItsBodyThroughTheSlashesOfItsHead) {
  // Its head holds "/html" twice, in the doctype's address and in the content type;
  // the document ends at "</html>" only.
  writer.AddFile("/html4.htm",
                 "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                 "\"http://www.w3.org/TR/html4/loose.dtd\">\n<html>\n<head>\n"
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
                 "<title>TButton</title>\n</head>\n<body>\n<h1>TButton</h1>\n"
                 "<p>A push button control that the user clicks to start an action.</p>\n"
                 "</body>\n</html>\n<p>after the document</p>\n");
  const std::u16string text = Read("html4.htm");
  EXPECT_TRUE(text.ends_with(u"</body>\n</html>"));
  // The heading "TButton" holds the keyword too, but a line of one word is no candidate, so the
  // paragraph is chosen.
  EXPECT_EQ(Summary(u"html4.htm", {u"button"}, 1033).text,
            u"A push button control that the user clicks to start an action...");
}

TEST_F(CraftedTopics, ZeroBytesBecomeSpacesAndTheTextEndsWithTheDocument) {
  // The explicit length of 37 keeps the zero bytes, where a string built from the literal alone
  // would stop at the first. It ends with the "j" of "junk", so there is still something after the
  // document to cut.
  writer.AddFile("/zero.htm", std::string("<html><body>\nA\0B\0C\n</body></html>\r\n\0junk", 37));
  EXPECT_EQ(Read("zero.htm"), u"<html><body>\nA B C\n</body></html>");
}

TEST_F(CraftedTopics, EmptyAndPastTheEndPagesLeaveTheTextUntouched) {
  writer.AddFile("/empty.htm", "");
  // AddEntry lists a page without adding bytes for it. This one starts at 1,073,741,824, far past
  // the end of the data.
  writer.AddEntry("/beyond.htm", {0, 1u << 30, 100});
  EXPECT_EQ(Read("empty.htm"), u"untouched");
  EXPECT_EQ(Read("beyond.htm"), u"untouched");
}

TEST_F(CraftedTopics, AClaimedLengthBeyondTheDataReadsOnlyTheDataThere) {
  // Added first, so its bytes lie at offset 0, where the entry below points.
  writer.AddFile("/a.htm", "<html><body>\nAlpha text\n</body></html>");
  // An entry that starts at the same bytes but claims a terabyte.
  writer.AddEntry("/huge.htm", {0, 0, uint64_t{1} << 40});
  const std::u16string text = Read("huge.htm");
  EXPECT_TRUE(text.starts_with(u"<html><body>\nAlpha text\n</body></html>"));
  // The size has to follow from the bytes really there and not from the claimed 1,099,511,627,776.
  EXPECT_LT(text.size(), 4096u);
}

// A summary pass reads each page's body text in one step, through buffers kept
// from page to page: it must be the body text of the page as ReadTopicAt gives it,
// in any order of large and small pages, decoded or not.
TEST_F(CraftedTopics, BodyTextReadForASummaryIsThatOfTheReadPage) {
  writer.AddFile("/#SYSTEM", LanguageRecord(1049));
  std::string lines;
  // About 2.4 million bytes in all, so the pages read after this one are far shorter than what was
  // read before them.
  for (int i = 0; i < 60000; ++i) lines += "<p>Line number " + std::to_string(i) + " of a large page</p>\n";
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"/large.htm", "<html><body>\n" + lines + "</body></html>"},
      {"/small.htm", "<html><body>\n<b>Small</b> page &#160;text\n</body></html>"},
      {"/zero.htm", std::string("<html><body>\nA\0B\0C\n</body></html>\r\n\0junk", 37)},
      {"/cp1251.htm", "<html><body>\n\xCF\xE5\xF7\xE0\xF2\xFC text\n</body></html>"},
      {"/utf8.htm", "<html><body>\n\xD0\x9F\xD0\xB5\xD1\x87 text\n</body></html>"},
      {"/script.htm", "<html><body>\nKept <script>x</script>text\n</body></html>"},
      {"/cut.htm", "<html><body>\nKept text\n</html>\nLost text\n</body>"},
  };
  for (const auto& [path, bytes] : pages) writer.AddFile(path, bytes);
  writer.AddEntry("/huge.htm", {0, 0, uint64_t{1} << 40});
  CHMFile file;
  ASSERT_TRUE(file.Open(W(Write())));
  // Short pages come after large.htm and again after huge.htm, so characters left over from a
  // longer page would show up in their text. Reading large.htm twice checks the way back from
  // small to large.
  for (const char* topic : {"large.htm", "small.htm", "zero.htm", "large.htm", "cp1251.htm", "utf8.htm",
                            "script.htm", "cut.htm", "huge.htm", "small.htm"}) {
    chmUnitInfo page{};
    ASSERT_TRUE(CHMIntruder::FindPage(file, Widen(topic), page)) << topic;
    // The page read step by step, without the buffers.
    std::string bytes = file.RetrieveBytes(page, 0, std::min<uint64_t>(page.length, CHMIntruder::kMaxTopicBytes));
    // Zeros are replaced in the bytes, before decoding, so that the decoder sees the page as
    // ordinary text.
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    std::u16string read = file.DecodeText(bytes);
    // The cut must precede the extraction. In cut.htm "</html>" stands before "</body>", and
    // without the cut "Lost text" would count as body.
    CHMIntruder::CutAfterDocumentEnd(read);
    std::u16string expected = u"untouched";
    const bool expectedOk = CHMIntruder::ExtractBodyText(std::u16string_view(read), expected);
    // Starts with the same value as `expected`, so when a page has no body text both reads must
    // also agree on leaving the string alone.
    std::u16string body = u"untouched";
    EXPECT_EQ(CHMIntruder(file).ReadBodyTextAt(page, body), expectedOk) << topic;
    EXPECT_EQ(body, expected) << topic;
  }
}

TEST_F(CraftedTopics, ALargerPageIsReadUpToTheCap) {
  // Plain letters without any end tag: one byte gives one character and nothing is cut after the
  // document, so the size of the text is the number of bytes read. The 1000 beyond the cap are
  // dropped, and Read still expects kTopicOk.
  std::string page(CHMIntruder::kMaxTopicBytes + 1000, 'x');
  writer.AddFile("/large.htm", page);
  EXPECT_EQ(Read("large.htm").size(), CHMIntruder::kMaxTopicBytes);
}

}  // namespace

// The streaming body text extraction against the step-by-step one it replaced, on
// random pages built to join markers across removed stretches, and on real pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "reference_body_text.h"
#include "topics/chm_intruder.h"

namespace {

// The markers of the extraction, their closing partners, and pieces that only
// become markers when something between them goes.
const std::vector<std::u16string> kMarkers = {
    u"<body", u"/body>", u"<!--", u"-->",    u"<script", u"script>", u"<style",
    u"style>", u"<",     u">",    u"&#160;", u"</html>", u"<html>",  u"<body>"};
const std::vector<std::u16string> kScraps = {
    u"<!", u"!-", u"--", u"-", u"->", u"<!-", u"<s", u"scr", u"ipt", u"<scr", u"sty", u"le>",
    u"t>", u"&#1", u"60;", u"&", u"#", u"160", u";", u"/", u"/body", u"body>", u"<b", u"ody"};
const std::vector<std::u16string> kText = {
    u"a", u"ab", u"abc", u"Word", u"text", u"x", u"\u4e00\u4e8c", u"\u00a0", u"\u3000", u"\u00e9",
    // Characters whose low byte is a marker's ("\u013c" ends in the byte of "<"), and
    // one from U+8000 on (a fullwidth "<"), for scans that compare bytes.
    u"\u013c", u"\u012f\u0162", u"\uff1c\uff01"};
const std::vector<std::u16string> kSpace = {u" ", u"  ", u"   ", u"\n", u"\r\n", u"\r", u"\t",
                                            u"\n\n", u" \n "};

class RandomPage {
 public:
  explicit RandomPage(uint32_t seed) : random_(seed) {}

  std::u16string Make() {
    std::u16string page;
    // Most pages reach the removal steps: something before "<body", a "/body>" later.
    const bool shaped = Chance(85);
    if (shaped) page += Chance(90) ? u"<html>" : u"";
    AddPieces(page, Below(shaped ? 30 : 60), 0);
    if (shaped) {
      page += Chance(50) ? u"<body>" : u"<BODY bgcolor=x>";
      AddPieces(page, Below(60), 0);
      page += Chance(50) ? u"</body>" : u"/BODY>";
      AddPieces(page, Below(10), 0);
    }
    return page;
  }

 private:
  bool Chance(unsigned percent) { return Below(100) < percent; }
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  const std::u16string& Pick(const std::vector<std::u16string>& from) {
    return from[Below(from.size())];
  }

  std::u16string InRandomCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
      if (c >= u'a' && c <= u'z' && Chance(30)) c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
  }

  void AddPieces(std::u16string& page, size_t count, int depth) {
    for (size_t i = 0; i < count; ++i) AddPiece(page, depth);
  }

  void AddPiece(std::u16string& page, int depth) {
    switch (Below(depth < 3 ? 6 : 5)) {
      case 0:
      case 1:
        page += InRandomCase(Pick(kMarkers));
        break;
      case 2:
        page += InRandomCase(Pick(kScraps));
        break;
      case 3:
        page += InRandomCase(Pick(kText));
        break;
      case 4:
        page += Pick(kSpace);
        break;
      default:
        AddSplitMarker(page, depth);
        break;
    }
  }

  // A marker with other pieces (often a whole removable stretch) inside it.
  void AddSplitMarker(std::u16string& page, int depth) {
    const std::u16string marker = InRandomCase(Pick(kMarkers));
    const size_t cut = 1 + Below(marker.size() > 1 ? marker.size() - 1 : 1);
    page += marker.substr(0, cut);
    if (Chance(60)) {
      AddRemovable(page, depth + 1);
    } else {
      AddPieces(page, 1 + Below(3), depth + 1);
    }
    page += marker.substr(cut);
  }

  void AddRemovable(std::u16string& page, int depth) {
    static const std::u16string_view kStretches[][2] = {
        {u"<!--", u"-->"}, {u"<script>", u"</script>"}, {u"<style>", u"</style>"},
        {u"<b", u">"},     {u"&#160;", u""}};
    const auto& [open, close] = kStretches[Below(std::size(kStretches))];
    page += InRandomCase(open);
    if (depth < 3 && Chance(50)) {
      AddPieces(page, Below(3), depth + 1);
    } else {
      page += InRandomCase(Pick(kText));
    }
    page += InRandomCase(close);
  }

  std::mt19937 random_;
};

std::string Shown(const std::u16string& page) { return platform::Utf16ToUtf8(page); }

// Both extractions of `page`: result and text afterwards.
void ExpectSameExtraction(const std::u16string& page, const std::string& where) {
  std::u16string streamed = page;
  std::u16string stepped = page;
  const bool streamedOk = CHMIntruder::ExtractBodyText(streamed);
  const bool steppedOk = reference::ExtractBodyText(stepped);
  ASSERT_EQ(streamedOk, steppedOk) << where << "\n" << Shown(page);
  ASSERT_EQ(streamed, stepped) << where << "\n" << Shown(page);
}

TEST(BodyTextStream, TheStepByStepYardstickReadsTheStepsLiterally) {
  RandomPage pages(20240611);
  for (int i = 0; i < 20000; ++i) {
    const std::u16string page = pages.Make();
    std::u16string stepped = page;
    std::u16string literal = page;
    const bool steppedOk = reference::ExtractBodyText(stepped);
    ASSERT_EQ(reference::ExtractBodyTextLiterally(literal), steppedOk) << Shown(page);
    ASSERT_EQ(literal, stepped) << Shown(page);
  }
}

TEST(BodyTextStream, RandomPagesGiveTheStepByStepResult) {
  RandomPage pages(7);
  size_t extracted = 0;
  constexpr int kPages = 50000;
  for (int i = 0; i < kPages; ++i) {
    const std::u16string page = pages.Make();
    ASSERT_NO_FATAL_FAILURE(ExpectSameExtraction(page, "page " + std::to_string(i)));
    std::u16string text = page;
    if (CHMIntruder::ExtractBodyText(text)) ++extracted;
  }
  // The pages must exercise both outcomes, or the comparison says little.
  EXPECT_GT(extracted, kPages / 10);
  EXPECT_LT(extracted, kPages - kPages / 10);
}

// A body without any opening of a comment, script or style sheet skips their stages;
// the pages that have none (near misses such as "<scr" or "<!-" kept) must still
// give the step-by-step result.
TEST(BodyTextStream, PagesWithoutCommentsScriptsOrStylesGiveTheStepByStepResult) {
  RandomPage pages(31);
  size_t compared = 0;
  for (int i = 0; i < 100000 && compared < 1500; ++i) {
    const std::u16string page = pages.Make();
    const std::u16string lower = platform::ToLower(page);
    if (lower.find(u"<!--") != std::u16string::npos || lower.find(u"<script") != std::u16string::npos ||
        lower.find(u"<style") != std::u16string::npos) {
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameExtraction(page, "page " + std::to_string(i)));
    ++compared;
  }
  EXPECT_GE(compared, 1500u);
}

TEST(BodyTextStream, JoinsAcrossRemovedStretches) {
  const std::vector<std::u16string> pages = {
      u"<html><body>\nA<scr<!-- x -->ipt>hidden</script>B text\n</body>",
      u"<html><body>\nA<<!-- x -->!-- hidden -->B text\n</body>",
      u"<html><body>\nA<<<!-- x -->!-- y -->!-- z -->B text\n</body>",
      u"<html><body>\nA<s<script>x</script>cript>y</script>B text\n</body>",
      u"<html><body>\nA<!<!-- inner -->-- outer -->B text\n</body>",
      u"<html><body>\nA<!<!<!-- 1 -->-- 2 -->-- 3 -->B text\n</body>",
      u"<html><body>\nA<sty<b>le>hidden</style>B text\n</body>",
      u"<html><body>\nA&#1<i>60;B text\n</body>",
      u"<html><body>\nA&#1&#160;60;B text\n</body>",
      u"<html><body>\nA<!-<!-- x -->- y --->B text\n</body>",
      u"<html><body>\nA<script>x<!-- y </script> -->B text</script>C text\n</body>",
      // A marker begun at the end of the text a stage hands on, finished or not by the
      // next piece.
      u"\n<body<s<<st>160\n/body>",
      u"<html><body>\nA<!-<scr</b>ipt>-- x -->B text\n</body>",
      u"<html><body>\nKept <!<!-- x -->- never closed\n</body>",
      u"<html><body>\nKept <!<!-- x -->\nLost\n</body>",
  };
  for (const std::u16string& page : pages) ExpectSameExtraction(page, "");
}

// The body of a page as cut after its document's end, with that end looked for by
// the scans that find the body: random pages given document ends and near misses in
// the head, in the body and after it.
TEST(BodyTextStream, TheDocumentEndIsFoundWithTheBody) {
  const std::vector<std::u16string> ends = {u"</html>", u"</HTML  >", u"</htmlx", u"</html",
                                            u"</h",     u"</Html",    u"<</html>"};
  RandomPage pages(101);
  std::mt19937 random(5);
  size_t cutChangesTheBody = 0;
  for (int i = 0; i < 40000; ++i) {
    std::u16string page = pages.Make();
    for (size_t n = random() % 3; n > 0; --n) page.insert(random() % (page.size() + 1), ends[random() % ends.size()]);
    std::u16string cut = page;
    CHMIntruder::CutAfterDocumentEnd(cut);
    std::u16string expected = u"untouched";
    const bool expectedOk = CHMIntruder::ExtractBodyText(std::u16string_view(cut), expected);
    std::u16string found = u"untouched";
    ASSERT_EQ(CHMIntruder::ExtractDocumentBodyText(page, found), expectedOk) << Shown(page);
    ASSERT_EQ(found, expected) << Shown(page);
    std::u16string uncut = u"untouched";
    if (CHMIntruder::ExtractBodyText(std::u16string_view(page), uncut) != expectedOk || uncut != expected) {
      ++cutChangesTheBody;
    }
  }
  // Pages whose cut takes some of the body must be among them.
  EXPECT_GT(cutChangesTheBody, 1000u);
}

// Every page of the real help files, as read for a summary and uncut.
TEST(BodyTextStream, RealPagesGiveTheStepByStepResult) {
  const std::filesystem::path corpus = CHMSEARCH_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  constexpr uint64_t kPagesPerFile = 400;
  size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".chm") continue;
    const std::u16string chmPath = platform::Widen(entry.path().string());
    CHMFile file;
    TopicTableUnits units;
    if (!file.Open(chmPath) || !ResolveTopicTables(file, units)) continue;
    CHMIntruder intruder(file);
    const uint64_t topics = std::min<uint64_t>(units.topics.length / 16, kPagesPerFile);
    for (uint64_t topic = 0; topic < topics; ++topic) {
      std::u16string title;
      std::u16string path;
      if (!ResolveTopic(file, units, topic, title, path)) continue;
      chmUnitInfo page{};
      if (!CHMIntruder::FindPage(file, path, page)) continue;
      std::u16string cut;
      intruder.ReadTopicAt(page, cut);
      const std::u16string whole = file.DecodeText(file.RetrieveBytes(page, 0, page.length));
      const std::string where = entry.path().filename().string() + " " + Shown(path);
      ASSERT_NO_FATAL_FAILURE(ExpectSameExtraction(cut, where));
      ASSERT_NO_FATAL_FAILURE(ExpectSameExtraction(whole, where + " uncut"));
      std::u16string fromCut = u"untouched";
      std::u16string fromWhole = u"untouched";
      ASSERT_EQ(CHMIntruder::ExtractDocumentBodyText(whole, fromWhole),
                CHMIntruder::ExtractBodyText(std::u16string_view(cut), fromCut))
          << where;
      ASSERT_EQ(fromWhole, fromCut) << where;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace

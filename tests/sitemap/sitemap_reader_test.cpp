// Merged files and topic counts read from tables of contents inside CHM files.
#include <gtest/gtest.h>

#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ChmWriter;
using testing_support::TempDir;

std::string SystemWithContents(const std::string& contents) {
  std::string out;
  testing_support::AppendU32(out, 3);
  if (!contents.empty()) {
    testing_support::AppendU16(out, 0);
    testing_support::AppendU16(out, static_cast<uint16_t>(contents.size() + 1));
    out += contents;
    out += '\0';
  }
  return out;
}

std::string MergeObject(const std::string& value) {
  return "<OBJECT type=\"text/sitemap\"><param name=\"Merge\" value=\"" + value + "\"></OBJECT>\n";
}

std::string LocalObject(const std::string& local) {
  return "<object type=\"text/sitemap\"><param name=\"Name\" value=\"x\"><param name=\"Local\" value=\"" + local +
         "\"></object>\n";
}

class SitemapReader : public ::testing::Test {
 protected:
  CHMFile& Open(const std::string& contents, const std::string& sitemapName, const std::string& sitemap) {
    writer.AddFile("/#SYSTEM", SystemWithContents(contents));
    if (!sitemapName.empty()) writer.AddFile(sitemapName, sitemap);
    const auto path = dir.path() / "toc.chm";
    writer.WriteTo(path);
    EXPECT_TRUE(file.Open(platform::Utf8ToUtf16(path.string())));
    return file;
  }

  std::string Merged(const std::u16string& sitemapPath = u"") {
    std::vector<std::u16string> names;
    std::vector<std::u16string> paths;
    if (!file.GetMergedFiles(names, paths, sitemapPath)) return "<false>";
    EXPECT_EQ(names.size(), paths.size());
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
      out += "[" + platform::Utf16ToUtf8(names[i]) + "|" + platform::Utf16ToUtf8(paths[i]) + "]";
    }
    return out;
  }

  TempDir dir;
  ChmWriter writer;
  CHMFile file;
};

TEST_F(SitemapReader, MergeValuesAreCleaned) {
  Open("toc.hhc", "/toc.hhc",
       MergeObject("Sub/Part.chm::\\Part.hhc") + MergeObject("..\\other.chm::/o.hhc") +
           MergeObject("  Spaced.CHM :: /Sub\\Dir.hhc ") + MergeObject("bare.chm") + LocalObject("a.htm"));
  EXPECT_EQ(Merged(), "[sub part.chm|/part.hhc][other.chm|/o.hhc][spaced.chm|/sub/dir.hhc][bare.chm|]");
}

TEST_F(SitemapReader, TagSplitAcrossChunksIsOneTag) {
  for (size_t padding : {4080u, 4090u, 4094u, 4095u, 4100u}) {
    SCOPED_TRACE(padding);
    ChmWriter fresh;
    writer = fresh;
    file.Close();
    Open("toc.hhc", "/toc.hhc", std::string(padding, ' ') + MergeObject("next.chm::/next.hhc"));
    EXPECT_EQ(Merged(), "[next.chm|/next.hhc]");
  }
}

TEST_F(SitemapReader, ExplicitSitemapPathWins) {
  writer.AddFile("/other.hhc", MergeObject("b.chm::/b.hhc"));
  Open("toc.hhc", "/toc.hhc", MergeObject("a.chm::/a.hhc"));
  EXPECT_EQ(Merged(), "[a.chm|/a.hhc]");
  EXPECT_EQ(Merged(u"/other.hhc"), "[b.chm|/b.hhc]");
  EXPECT_EQ(Merged(u"/absent.hhc"), "<false>");
}

TEST_F(SitemapReader, ContentsInAnotherChmIsReadFromThisOne) {
  Open("master.chm::/toc.hhc", "/toc.hhc", MergeObject("a.chm::/a.hhc") + LocalObject("x.htm"));
  EXPECT_EQ(platform::Utf16ToUtf8(file.GetContentsFile()), "/master.chm::/toc.hhc");
  EXPECT_EQ(Merged(), "[a.chm|/a.hhc]");
  EXPECT_EQ(file.GetTopicCount(u""), 1);
}

TEST_F(SitemapReader, TopicCount) {
  Open("toc.hhc", "/toc.hhc", LocalObject("a.htm") + LocalObject("b.htm") + MergeObject("m.chm::/m.hhc"));
  EXPECT_EQ(file.GetTopicCount(u""), 2);
}

TEST_F(SitemapReader, TopicCountFallsBackToTheGivenPath) {
  writer.AddFile("/sub/fallback.hhc", LocalObject("a.htm"));
  Open("missing.hhc", "", "");
  EXPECT_EQ(file.GetTopicCount(u"\\sub\\fallback.hhc"), 1);
  EXPECT_EQ(file.GetTopicCount(u"/nowhere.hhc"), 0);
  EXPECT_EQ(Merged(), "<false>");
}

TEST_F(SitemapReader, NoContentsFile) {
  Open("", "/toc.hhc", LocalObject("a.htm"));
  EXPECT_EQ(file.GetTopicCount(u"/toc.hhc"), -1);
  EXPECT_EQ(Merged(u"/toc.hhc"), "<false>");
}

TEST_F(SitemapReader, LargeSitemapIsStreamed) {
  std::string sitemap;
  for (int i = 0; i < 5000; ++i) sitemap += LocalObject("page" + std::to_string(i) + ".htm");
  Open("toc.hhc", "/toc.hhc", sitemap);
  EXPECT_EQ(file.GetTopicCount(u""), 5000);
}

}  // namespace

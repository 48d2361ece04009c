// Title, default topic, contents file and language of CHM files.
#include <gtest/gtest.h>

#include <filesystem>

#include "chm/topic_tables.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/chm_bytes.h"
#include "support/chm_writer.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ChmWriter;
using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::TempDir;
using testing_support::AppendU16;
using testing_support::AppendU32;
using testing_support::PutU32At;

// Checks the title, default topic, contents file and language that CHMFile reports after opening a
// file. The first tests compile small projects with CompileChm; the CraftedMetadata ones add
// hand-made internal files to a ChmWriter, which Build writes out. Both go through Read, which
// opens the result and returns the four values with strings in UTF-8 for comparison. The last test
// reads real help files and is skipped when the corpus is absent.
std::u16string W(const std::string& text) { return platform::Utf8ToUtf16(text); }

struct Metadata {
  std::string title;
  std::string defaultTopic;
  std::string contentsFile;
  uint32_t lcid;
};

Metadata Read(const std::filesystem::path& path) {
  CHMFile file;
  // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed open
  // the getters are still read.
  EXPECT_TRUE(file.Open(W(path.string()))) << path;
  return {platform::Utf16ToUtf8(file.GetTitle()), platform::Utf16ToUtf8(file.GetDefaultTopic()),
          platform::Utf16ToUtf8(file.GetContentsFile()), file.GetLcid()};
}

FixtureChm TwoTopics() {
  FixtureChm chm;
  chm.name = "meta";
  chm.title = "Project Title";
  chm.topics = {{"a.htm", "A", "<p>alpha</p>"}, {"b.htm", "B", "<p>beta</p>"}};
  return chm;
}

TEST(Metadata, WindowDefinitionWinsOverSystemRecords) {
  TempDir dir;
  FixtureChm chm = TwoTopics();
  chm.windowDefinition = true;
  chm.windowTitle = "Window Title";
  chm.windowDefaultTopic = "b.htm";
  const Metadata m = Read(CompileChm(dir.path(), chm));
  EXPECT_EQ(m.title, "Window Title");
  // The topic was given without a slash and comes back as a path from the root.
  EXPECT_EQ(m.defaultTopic, "/b.htm");
  EXPECT_EQ(m.contentsFile, "/meta.hhc");
  // 1033 is 0x409, U.S. English; TwoTopics sets no language of its own.
  EXPECT_EQ(m.lcid, 1033u);
}

TEST(Metadata, SystemRecordsAloneGiveTitleAndDefaultTopic) {
  TempDir dir;
  const Metadata m = Read(CompileChm(dir.path(), TwoTopics()));
  EXPECT_EQ(m.title, "Project Title");
  EXPECT_EQ(m.defaultTopic, "/a.htm");
  EXPECT_EQ(m.contentsFile, "/meta.hhc");
}

TEST(Metadata, LanguageOfTheProject) {
  TempDir dir;
  // The project's language starts with the id in hexadecimal: 0x407 is 4 * 256 + 7 = 1031.
  for (const auto& [language, lcid] : std::vector<std::pair<std::string, uint32_t>>{
           {"0x407 German", 1031}, {"0x419 Russian", 1049}, {"0x411 Japanese", 1041},
           {"0x804 Chinese", 2052}, {"0x809 English (UK)", 2057}}) {
    FixtureChm chm = TwoTopics();
    chm.language = language;
    EXPECT_EQ(Read(CompileChm(dir.path(), chm)).lcid, lcid) << language;
  }
}

TEST(Metadata, UnreadableFilesKeepTheInitialValues) {
  TempDir dir;
  // One object takes both failed opens, so neither may leave anything behind in it.
  CHMFile file;
  EXPECT_FALSE(file.Open(W(dir.Write("x.chm", "not a help file").string())));
  EXPECT_FALSE(file.Open(W((dir.path() / "missing.chm").string())));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetTitle(), u"");
  EXPECT_EQ(file.GetDefaultTopic(), u"/");
}

// Hand-made internal files, to place the exact bytes the readers must cope with.
class CraftedMetadata : public ::testing::Test {
 protected:
  static std::string SystemRecord(uint16_t code, const std::string& data) {
    std::string out;
    AppendU16(out, code);
    // The length field has 16 bits, so data must stay under 65536 bytes.
    AppendU16(out, static_cast<uint16_t>(data.size()));
    out += data;
    return out;
  }
  static std::string Lcid(uint32_t lcid) {
    std::string data;
    AppendU32(data, lcid);
    return data;
  }
  static std::string System(const std::string& records) {
    std::string out;
    AppendU32(out, 3);  // version
    return out + records;
  }
  // A "/#WINDOWS" file of `count` entries of `size` bytes, each with the given
  // title, contents and default-topic string offsets (where the entry holds them).
  static std::string Windows(uint32_t count, uint32_t size, uint32_t titleAt, uint32_t contentsAt,
                             uint32_t topicAt, uint32_t entriesWritten) {
    std::string out;
    AppendU32(out, count);
    AppendU32(out, size);
    // The number written is apart from the count in the header, so that the header can promise
    // more than follows. With 0 no entry is built at all, which a size of 0xFFFFFFFF needs.
    for (uint32_t i = 0; i < entriesWritten; ++i) {
      std::string entry(size, '\0');
      // A field is set when its four bytes fit: the title ends at 0x14 + 4 = 0x18, so an entry of
      // 0x18 bytes has a title and no contents offset.
      if (size >= 0x18) PutU32At(entry, 0x14, titleAt);
      if (size >= 0x64) PutU32At(entry, 0x60, contentsAt);
      if (size >= 0x6C) PutU32At(entry, 0x68, topicAt);
      out += entry;
    }
    return out;
  }

  // May be called several times in a test: the path is written anew from what the writer holds at
  // that moment.
  Metadata Build() {
    const auto path = dir.path() / "crafted.chm";
    writer.WriteTo(path);
    return Read(path);
  }

  TempDir dir;
  ChmWriter writer;
};

TEST_F(CraftedMetadata, LastLanguageRecordWins) {
  // Code 4 carries the language id; German comes first and Russian after it.
  writer.AddFile("/#SYSTEM", System(SystemRecord(4, Lcid(1031)) + SystemRecord(4, Lcid(1049))));
  EXPECT_EQ(Build().lcid, 1049u);
}

TEST_F(CraftedMetadata, WindowDefaultTopicBeatsSystemRecord) {
  // The length is given because a plain literal would end at its first NUL. "intro.htm" starts at
  // offset 1, the topic offset used below.
  writer.AddFile("/#STRINGS", std::string("\0intro.htm\0", 11));
  writer.AddFile("/#WINDOWS", Windows(1, 0xC4, 0, 0, 1, 1));
  writer.AddFile("/#SYSTEM", System(SystemRecord(2, std::string("index.htm\0", 10))));
  EXPECT_EQ(Build().defaultTopic, "/intro.htm");
}

TEST_F(CraftedMetadata, SystemDefaultTopicWithoutWindows) {
  // Code 2 carries the default topic.
  writer.AddFile("/#SYSTEM", System(SystemRecord(2, std::string("index.htm\0", 10))));
  EXPECT_EQ(Build().defaultTopic, "/index.htm");
}

TEST_F(CraftedMetadata, NothingGivenLeavesDefaults) {
  writer.AddFile("/#SYSTEM", System(""));
  const Metadata m = Build();
  EXPECT_EQ(m.title, "");
  EXPECT_EQ(m.defaultTopic, "/");
  EXPECT_EQ(m.contentsFile, "");
  // With no language record the id is the same 1033 as for a project that sets none.
  EXPECT_EQ(m.lcid, 1033u);
}

TEST_F(CraftedMetadata, CompiledFileNameFindsItsContentsFile) {
  writer.AddFile("/#SYSTEM", System(SystemRecord(6, std::string("help\0", 5))));
  writer.AddFile("/help.hhc", "<html></html>");
  EXPECT_EQ(Build().contentsFile, "/help.hhc");
}

TEST_F(CraftedMetadata, CompiledFileNameWithoutItsContentsFile) {
  writer.AddFile("/#SYSTEM", System(SystemRecord(6, std::string("help\0", 5))));
  // The same name record as in the test above, but with no "/help.hhc" in the file the name is not
  // reported.
  EXPECT_EQ(Build().contentsFile, "");
}

TEST_F(CraftedMetadata, StringEndsAtItsBlock) {
  // A title that starts 10 bytes before the 4096-byte boundary is cut there.
  std::string strings(4086, 'x');
  strings[0] = '\0';
  strings += "0123456789ABCDEFGHIJ";
  strings += '\0';
  writer.AddFile("/#STRINGS", strings);
  // The 20 characters run from 4086 to 4105 with no NUL among them, so just the block's end at
  // 4096 can stop the title after ten.
  writer.AddFile("/#WINDOWS", Windows(1, 0xC4, 4086, 0, 0, 1));
  EXPECT_EQ(Build().title, "0123456789");
}

TEST_F(CraftedMetadata, LaterWindowEntryWinsFromAnotherBlock) {
  std::string strings("\0first\0", 7);
  // Padding to 5000 puts "second" in the block that starts at 4096, while "first" lies in the one
  // at 0.
  strings.resize(5000, 'y');
  strings += std::string("second\0", 7);
  writer.AddFile("/#STRINGS", strings);
  // The header announces two entries and one is written here; the next line adds the other.
  std::string windows = Windows(2, 0xC4, 1, 0, 0, 1);
  // Dropping the first 8 bytes, the count and the entry size, leaves the bare entry to follow the
  // first one.
  windows += Windows(1, 0xC4, 5000, 0, 0, 1).substr(8);
  writer.AddFile("/#WINDOWS", windows);
  EXPECT_EQ(Build().title, "second");
}

TEST_F(CraftedMetadata, DamagedWindowsAreReadOnlyAsFarAsTheyGo) {
  // "title" starts at offset 1 and "toc.hhc" at 7, the offsets the cases below use.
  writer.AddFile("/#STRINGS", std::string("\0title\0toc.hhc\0", 15));
  // A title to fall back on: where a case expects it, no window entry gave one.
  writer.AddFile("/#SYSTEM", System(SystemRecord(3, std::string("system title\0", 13))));
  struct Case {
    const char* label;
    std::string windows;
    std::string title;
    std::string contents;
  };
  // In the last four cases no whole entry can be read: the size is beyond the file or zero, the
  // entries are missing, or the 8-byte header itself is cut to 3 bytes.
  const Case cases[] = {
      // Entries of 0x18 bytes hold the title field but not the contents field.
      {"small_entries", Windows(1, 0x18, 1, 7, 0, 1), "title", ""},
      // A count far larger than the file: only the entries present are read.
      {"count_past_end", Windows(0x7FFFFFFF, 0xC4, 1, 7, 0, 1), "title", "/toc.hhc"},
      {"huge_entry_size", Windows(2, 0xFFFFFFFF, 1, 7, 0, 0) + std::string(100, '\0'), "system title", ""},
      {"zero_entry_size", Windows(5, 0, 1, 7, 0, 0) + std::string(100, '\0'), "system title", ""},
      {"header_only", Windows(1, 0xC4, 1, 7, 0, 0), "system title", ""},
      {"short_header", std::string("\1\0\0", 3), "system title", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The writer is shared by the cases, so the test relies on these bytes taking the place of the
    // previous case's; the other two files stay as added.
    writer.AddFile("/#WINDOWS", c.windows);
    const Metadata m = Build();
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.contentsFile, c.contents);
  }
}

TEST_F(CraftedMetadata, StringsAreTakenAsTheyStand) {
  writer.AddFile("/#SYSTEM", System(SystemRecord(0, std::string("/toc.hhc\0", 9))));
  // The root slash is put in front even though the record's text already has one.
  EXPECT_EQ(Build().contentsFile, "//toc.hhc");
}

TEST_F(CraftedMetadata, TruncatedSystemRecords) {
  // A record whose length runs past the data, and one cut inside its header.
  writer.AddFile("/#SYSTEM", System(SystemRecord(3, std::string("ok\0", 3)) + std::string("\4\0\xff\xff\1", 5)));
  const Metadata m = Build();
  EXPECT_EQ(m.title, "ok");
  // The broken record has code 4, a length of 65535 and one byte of data; it must leave the
  // language alone.
  EXPECT_EQ(m.lcid, 1033u);
}

TEST_F(CraftedMetadata, TitleInTheFilesCodePage) {
  // 1049 is Russian, whose Windows code page is 1251: the eleven bytes before the NUL are one
  // letter each, 0xD0 being "Р".
  writer.AddFile("/#SYSTEM", System(SystemRecord(4, Lcid(1049)) +
                                    SystemRecord(3, std::string("\xD0\xF3\xEA\xEE\xE2\xEE\xE4\xF1\xF2\xE2\xEE\0", 12))));
  EXPECT_EQ(Build().title, "Руководство");
}

// Files made by the usual Windows compiler (their system data say «HHA Version 4.74.8702»).
TEST(CorpusMetadata, RealHelpFiles) {
  const std::filesystem::path corpus = CHMSEARCH_CORPUS_DIR;
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  struct Case {
    const char* file;
    Metadata expected;
  };
  const Case cases[] = {
      {"de-DE_ConnectMyPrinter_Hilfe.chm", {"Handbuch", "/index.htm", "", 1031}},
      {"ja-JP_DirectX2DLibrary_Help.chm", {"Lib", "/index.html", "", 1041}},
      {"ru-RU_FilmCollection_help.chm", {"Руководство", "/about.htm", "", 1049}},
      {"zh-CN_7-zip.chm", {"7-Zip 帮助", "/start.htm", "", 2052}},
      {"htmlhelp_sdk/htmlhelp.chm", {"Help for HTML Help", "/1hh.htm", "", 1033}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Metadata m = Read(corpus / c.file);
    EXPECT_EQ(m.title, c.expected.title);
    EXPECT_EQ(m.defaultTopic, c.expected.defaultTopic);
    // The contents file is checked for being present, not by name; the empty strings in the table
    // are not compared.
    EXPECT_FALSE(m.contentsFile.empty());
    EXPECT_EQ(m.lcid, c.expected.lcid);
  }
}

// A string table in GBK: «始» (CA BC) alone would also be well-formed UTF-8 (U+02BC),
// but the table's other titles are not, so it reads as the code page's «始».
TEST_F(CraftedMetadata, TopicTitlesFollowTheirTablesEncodingAsAWhole) {
  writer.AddFile("/#SYSTEM", System(SystemRecord(4, Lcid(2052))));
  const std::vector<std::string> titles = {"\xCA\xBC", "\xD1\xB9\xCB\xF5", "\xCE\xC4\xBC\xFE"};
  std::string strings(1, '\0');
  std::string topics;
  std::string urlTable;
  std::string urlStrings;
  for (size_t t = 0; t < titles.size(); ++t) {
    const auto titleAt = static_cast<uint32_t>(strings.size());
    strings += titles[t] + '\0';
    const auto urlStringAt = static_cast<uint32_t>(urlStrings.size());
    AppendU32(urlStrings, 0);
    AppendU32(urlStrings, 0);
    urlStrings += "t" + std::to_string(t) + ".htm" + '\0';
    const auto urlEntryAt = static_cast<uint32_t>(urlTable.size());
    AppendU32(urlTable, 0);
    AppendU32(urlTable, 0);
    AppendU32(urlTable, urlStringAt);
    AppendU32(topics, 0);
    AppendU32(topics, titleAt);
    AppendU32(topics, urlEntryAt);
    AppendU32(topics, 0);
  }
  writer.AddFile("/#TOPICS", topics);
  writer.AddFile("/#STRINGS", strings);
  writer.AddFile("/#URLTBL", urlTable);
  writer.AddFile("/#URLSTR", urlStrings);
  const auto path = dir.path() / "gbk.chm";
  writer.WriteTo(path);
  CHMFile file;
  ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(path.string())));
  TopicTableUnits units;
  ASSERT_TRUE(ResolveTopicTables(file, units));
  const std::vector<std::u16string> expected = {u"始", u"压缩", u"文件"};
  for (size_t t = 0; t < expected.size(); ++t) {
    std::u16string title;
    std::u16string topicPath;
    ASSERT_TRUE(ResolveTopic(file, units, t, title, topicPath));
    EXPECT_EQ(platform::Utf16ToUtf8(title), platform::Utf16ToUtf8(expected[t])) << t;
  }
}

}  // namespace

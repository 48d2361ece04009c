// Choosing a help set through the C interface, reading its description and file
// titles, and what happens before a set is chosen or when a file is unusable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "c_api_objects.h"
#include "chmsearch_c.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using c_api_test::Handle;
using c_api_test::Info;
using c_api_test::NewHandle;
using c_api_test::SamplePath;
using c_api_test::SearchC;
using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::SimpleChm;
using testing_support::TempDir;

// Checks the status and wraps the result in its owner. A failed call yields an empty owner, so
// tests that expect success assert that it is not null before reading fields. Tests that expect an
// error pass that status and compare the owner with null.
Info InfoOf(const chmsearch_handle* handle, chmsearch_status expected = CHMSEARCH_OK) {
  const chmsearch_help_set_info* raw = nullptr;
  EXPECT_EQ(chmsearch_get_help_set_info(handle, &raw), expected);
  return Info(raw);
}

// Copies the strings out of the C array, so the result can be compared as a whole and does not
// depend on the description staying alive.
std::vector<std::string> FilesOf(const chmsearch_help_set_info& info) {
  return std::vector<std::string>(info.files, info.files + info.file_count);
}

// The title through the C interface; `status` receives the outcome.
std::string TitleOf(chmsearch_handle* handle, const std::string& path, chmsearch_status& status) {
  char* raw = nullptr;
  status = chmsearch_get_title(handle, path.c_str(), &raw);
  const c_api_test::String title(raw);
  // The marker keeps "no title was handed out" apart from a title that is empty, which comes back
  // as an empty string with a successful status.
  return title ? std::string(title.get()) : std::string("<none>");
}

// Fixes every field of the description to literal values from the sample files. The file list is
// compared in order: the chosen file first, then the files merged into it.
TEST(CInterfaceHelpSet, DescribesTheSampleHelpSet) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  const Info info = InfoOf(handle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->folder, CHMSEARCH_SAMPLES_DIR);
  EXPECT_EQ(info->chm_path, SamplePath("notes.chm"));
  EXPECT_STREQ(info->title, "Lighthouse Notes Help");
  EXPECT_EQ(info->default_topic_url, "mk:@MSITStore:" + SamplePath("notes.chm") + "::/welcome.htm");
  EXPECT_EQ(info->lcid, 1033u);
  EXPECT_EQ(info->supported_flags, 0x1Eu);
  EXPECT_EQ(FilesOf(*info), (std::vector<std::string>{SamplePath("notes.chm"), SamplePath("editing.chm"),
                                                      SamplePath("sharing.chm"), SamplePath("printing.chm")}));
}

// Builds a help file with a title and folder outside ASCII and a language other than the sample's,
// then reads it through both the C++ class and the C interface. Fields are compared with the
// class, which works in UTF-16, and several also with the literal input, because two equal but
// wrong answers would otherwise pass.
TEST(CInterfaceHelpSet, DescriptionMatchesTheClass) {
  TempDir dir;
  FixtureChm chm = SimpleChm("guide");
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the "a" of "a de ayuda" would become part of \xAD.
  chm.title = "Gu\xC3\xAD" "a de ayuda";
  chm.language = "0x40A";
  chm.topics = {{"start.htm", "Start", "<p>start here</p>"}, {"next.htm", "Next", "<p>then here</p>"}};
  // The second topic is the default one, so a default URL that simply took the first topic would
  // differ.
  chm.defaultTopic = "next.htm";
  const std::filesystem::path folder = dir.path() / "Carpeta \xC3\xB1";
  std::filesystem::create_directories(folder);
  const std::string path = CompileChm(folder, chm).string();

  CCHMSearch search;
  CHM_PATH_INFO pathInfo{platform::Utf8ToUtf16(path)};
  CHM_INFO expected;
  // The class fills `expected`, which is the reference for the comparisons below.
  ASSERT_TRUE(search.SetSearchCHMSet(pathInfo, &expected));
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), path.c_str()), CHMSEARCH_OK);
  const Info info = InfoOf(handle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->folder, platform::Utf16ToUtf8(expected.folder));
  EXPECT_EQ(info->folder, folder.string());
  EXPECT_EQ(info->chm_path, platform::Utf16ToUtf8(expected.chmPath));
  EXPECT_EQ(info->chm_path, path);
  EXPECT_EQ(info->title, platform::Utf16ToUtf8(expected.title));
  EXPECT_STREQ(info->title, "Gu\xC3\xAD" "a de ayuda");
  EXPECT_EQ(info->default_topic_url, platform::Utf16ToUtf8(expected.defaultTopicUrl));
  EXPECT_EQ(info->lcid, expected.lcid);
  EXPECT_EQ(info->lcid, 0x40Au);
  EXPECT_EQ(info->supported_flags, expected.supportedFlags);
  EXPECT_EQ(FilesOf(*info), std::vector<std::string>{path});
}

// The set is built from the file that is named, not from a larger set it also belongs to.
// sharing.chm is one of the four files of the notes.chm set, but named directly it brings in only
// itself and printing.chm.
TEST(CInterfaceHelpSet, NamingAMergedFileFindsItsOwnSet) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("sharing.chm").c_str()), CHMSEARCH_OK);
  const Info info = InfoOf(handle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(FilesOf(*info), (std::vector<std::string>{SamplePath("sharing.chm"), SamplePath("printing.chm")}));
}

TEST(CInterfaceHelpSet, NothingWorksOnTheSetBeforeOneIsChosen) {
  Handle handle = NewHandle();
  // The helper checks the status; the comparison adds that no description is handed out along with
  // the error.
  EXPECT_EQ(InfoOf(handle.get(), CHMSEARCH_ERROR_NO_HELP_SET), nullptr);
  chmsearch_status status = CHMSEARCH_OK;
  EXPECT_TRUE(SearchC(handle.get(), "print", 0, status).empty());
  EXPECT_EQ(status, CHMSEARCH_ERROR_NO_HELP_SET);
  // A refused first choice leaves the handle without a set.
  EXPECT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("missing.chm").c_str()), CHMSEARCH_ERROR_NOT_CHM_FILE);
  // The returned hits are not needed, only the status: it must still say that no set is chosen,
  // and not repeat the error of the refused file.
  SearchC(handle.get(), "print", 0, status);
  EXPECT_EQ(status, CHMSEARCH_ERROR_NO_HELP_SET);
  // Titles need no set.
  EXPECT_EQ(TitleOf(handle.get(), SamplePath("editing.chm"), status), "Editing Notes");
  EXPECT_EQ(status, CHMSEARCH_OK);
}

// Covers the ways a path can be unusable: wrong content, no content, a wrong or absent extension,
// a folder and a missing file. Each is tried both as a help set and as a source of a title. The
// set chosen beforehand must survive all of them.
TEST(CInterfaceHelpSet, UnusableFilesAreNotChmFilesAndKeepTheChosenSet) {
  TempDir dir;
  // Starts with the ITSF signature of real CHM files, so a check of the first four bytes alone
  // would let it through.
  dir.Write("bad.chm", "ITSF but not really");
  dir.Write("empty.chm", "");
  // This copy and the next hold a valid CHM file, so their name is the only possible reason for
  // the refusal.
  std::filesystem::copy_file(SamplePath("printing.chm"), dir.path() / "printing.txt");
  std::filesystem::copy_file(SamplePath("printing.chm"), dir.path() / "printing");
  std::filesystem::create_directories(dir.path() / "folder.chm");
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  for (const std::string name : {"bad.chm", "empty.chm", "printing.txt", "printing", "folder.chm", "missing.chm"}) {
    const std::string path = (dir.path() / name).string();
    EXPECT_EQ(chmsearch_set_help_set(handle.get(), path.c_str()), CHMSEARCH_ERROR_NOT_CHM_FILE) << name;
    // Starts as success, so the error expected below has to be written by the call. Where success
    // is expected, the tests start from an error instead.
    chmsearch_status status = CHMSEARCH_OK;
    EXPECT_EQ(TitleOf(handle.get(), path, status), "<none>") << name;
    EXPECT_EQ(status, CHMSEARCH_ERROR_NOT_CHM_FILE) << name;
  }
  // An empty path is well-formed text, so it counts as an unusable file and not as an invalid
  // argument.
  EXPECT_EQ(chmsearch_set_help_set(handle.get(), ""), CHMSEARCH_ERROR_NOT_CHM_FILE);
  const Info info = InfoOf(handle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->chm_path, SamplePath("notes.chm"));
  EXPECT_EQ(info->file_count, 4u);
  chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
  // Searching goes further than the description: the three hits show that the index of the old set
  // still works too.
  EXPECT_EQ(SearchC(handle.get(), "print", 0, status).size(), 3u);
  EXPECT_EQ(status, CHMSEARCH_OK);
}

TEST(CInterfaceHelpSet, ChoosingAnotherSetReplacesTheFirst) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("editing.chm").c_str()), CHMSEARCH_OK);
  const Info info = InfoOf(handle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(FilesOf(*info), std::vector<std::string>{SamplePath("editing.chm")});
  chmsearch_status status = CHMSEARCH_OK;
  // The notes.chm set has three hits for this word and editing.chm alone has none, so any hit here
  // would come from the replaced set.
  EXPECT_TRUE(SearchC(handle.get(), "print", 0, status).empty());
  EXPECT_EQ(status, CHMSEARCH_NOTHING_FOUND);
}

TEST(CInterfaceHelpSet, TitlesOfTheSampleFiles) {
  Handle handle = NewHandle();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"notes.chm", "Lighthouse Notes Help"},
      {"editing.chm", "Editing Notes"},
      {"sharing.chm", "Sharing Notes"},
      {"printing.chm", "Printing Notes"},
  };
  for (const auto& [name, title] : expected) {
    chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
    EXPECT_EQ(TitleOf(handle.get(), SamplePath(name), status), title) << name;
    EXPECT_EQ(status, CHMSEARCH_OK) << name;
  }
}

TEST(CInterfaceHelpSet, TitlesMatchTheClassAlsoWhenEmptyOrNotAscii) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const std::string title : {"", "Aide fran\xC3\xA7" "aise", "\xE6\x89\x8B\xE5\x86\x8A"}) {
    // The number of paths so far gives each file its own name: t0, t1 and t2. With one shared
    // name, later files would overwrite earlier ones in the same folder.
    FixtureChm chm = SimpleChm("t" + std::to_string(paths.size()));
    chm.title = title;
    paths.push_back(CompileChm(dir.path(), chm).string());
  }
  CCHMSearch search;
  Handle handle = NewHandle();
  for (const std::string& path : paths) {
    // The path goes in as the second member; the class writes the title it finds into the empty
    // first one.
    CHMTitleInformation expected{u"", platform::Utf8ToUtf16(path)};
    search.GetCHMTitle(expected);
    chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
    EXPECT_EQ(TitleOf(handle.get(), path, status), platform::Utf16ToUtf8(expected.title)) << path;
    EXPECT_EQ(status, CHMSEARCH_OK) << path;
  }
}

TEST(CInterfaceHelpSet, NothingFoundStillHandsOutAnEmptyList) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  chmsearch_results* raw = nullptr;
  ASSERT_EQ(chmsearch_search(handle.get(), "zebra", 0, &raw), CHMSEARCH_NOTHING_FOUND);
  const c_api_test::Results results(raw);
  // Success without hits differs from failure: the list exists, has to be freed, and can be read
  // like any other.
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(chmsearch_results_count(results.get()), 0u);
  EXPECT_EQ(chmsearch_results_get(results.get(), 0), nullptr);
}

TEST(CInterfaceHelpSet, ReadingPastTheLastHitGivesNull) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  chmsearch_results* raw = nullptr;
  ASSERT_EQ(chmsearch_search(handle.get(), "print", 0, &raw), CHMSEARCH_OK);
  const c_api_test::Results results(raw);
  ASSERT_EQ(chmsearch_results_count(results.get()), 3u);
  EXPECT_NE(chmsearch_results_get(results.get(), 2), nullptr);
  // With three hits the valid indexes are 0 to 2, so 3 is the first one past the end. SIZE_MAX
  // catches a bounds check written as index + 1 <= count, where the sum wraps round to 0 and would
  // pass.
  for (size_t index : {size_t{3}, size_t{4}, SIZE_MAX}) EXPECT_EQ(chmsearch_results_get(results.get(), index), nullptr);
}

// Collects a description, a result list and a title, then changes the set and destroys the handle
// before reading them. Each object must therefore hold its own copy of the text; a pointer into
// the handle's data would dangle here.
TEST(CInterfaceHelpSet, HandedOutObjectsOutliveTheHandle) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  const Info info = InfoOf(handle.get());
  chmsearch_results* raw = nullptr;
  ASSERT_EQ(chmsearch_search(handle.get(), "\"page setup\"", 0, &raw), CHMSEARCH_OK);
  const c_api_test::Results results(raw);
  char* rawTitle = nullptr;
  ASSERT_EQ(chmsearch_get_title(handle.get(), SamplePath("sharing.chm").c_str(), &rawTitle), CHMSEARCH_OK);
  const c_api_test::String title(rawTitle);
  // Later calls on the handle do not touch what it handed out before.
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("editing.chm").c_str()), CHMSEARCH_OK);
  handle.reset();
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->title, "Lighthouse Notes Help");
  // The last of the four files, so the whole array is known to have survived and not only its
  // beginning.
  EXPECT_EQ(info->files[3], SamplePath("printing.chm"));
  ASSERT_EQ(chmsearch_results_count(results.get()), 1u);
  EXPECT_STREQ(chmsearch_results_get(results.get(), 0)->topic_title, "Page setup and margins");
  EXPECT_STREQ(title.get(), "Sharing Notes");
}

// Both handles are alive at the same time and are read only after both choices. If the chosen set
// were shared between handles, the second choice would show up in the first and its count would be
// 1 instead of 4.
TEST(CInterfaceHelpSet, HandlesAreIndependent) {
  Handle first = NewHandle();
  Handle second = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(first.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  ASSERT_EQ(chmsearch_set_help_set(second.get(), SamplePath("printing.chm").c_str()), CHMSEARCH_OK);
  EXPECT_EQ(InfoOf(first.get())->file_count, 4u);
  EXPECT_EQ(InfoOf(second.get())->file_count, 1u);
}

}  // namespace

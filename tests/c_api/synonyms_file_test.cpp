// chmsearch_set_synonyms_file: a host names its own synonym list for the help sets
// it chooses next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c_api/c_api_objects.h"
#include "chmsearch_c.h"
#include "support/temp_dir.h"

namespace {

using c_api_test::Handle;
using c_api_test::NewHandle;
using c_api_test::Results;
using c_api_test::SamplePath;

// Makes a word no sample page holds mean "printer".
const std::string kOwnList =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?><synonym-list><lcid>1033</lcid><list-data>"
    "<syn><word>zyzzyva</word><word>printer</word></syn></list-data></synonym-list>";

// Runs a synonym search and returns the topic titles in the order of the hits. Finding nothing is
// a valid outcome and gives an empty vector.
std::vector<std::string> TitlesFound(chmsearch_handle* handle, const char* query) {
  chmsearch_results* raw = nullptr;
  // Accepts CHMSEARCH_OK and CHMSEARCH_NOTHING_FOUND alike, as neither is negative.
  EXPECT_GE(chmsearch_search(handle, query, CHMSEARCH_SYNONYMS, &raw), 0);
  const Results results(raw);
  std::vector<std::string> titles;
  for (size_t i = 0; i < chmsearch_results_count(results.get()); ++i) {
    // Each title is copied into a string of its own, so the returned vector does not depend on the
    // result list, which goes out of scope here.
    titles.emplace_back(chmsearch_results_get(results.get(), i)->topic_title);
  }
  return titles;
}

TEST(CInterfaceSynonymsFile, TheNamedListServesTheNextHelpSetUntilNullReturnsToTheDefault) {
  testing_support::TempDir dir;
  const std::string own = dir.Write("own.xml", kOwnList).string();
  const Handle handle = NewHandle();
  const std::string notes = SamplePath("notes.chm");
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), notes.c_str()), CHMSEARCH_OK);
  // The baseline: without the named list the word finds nothing, so a later hit can only come from
  // that list.
  EXPECT_TRUE(TitlesFound(handle.get(), "zyzzyva").empty());

  ASSERT_EQ(chmsearch_set_synonyms_file(handle.get(), own.c_str()), CHMSEARCH_OK);
  EXPECT_TRUE(TitlesFound(handle.get(), "zyzzyva").empty());  // the chosen set keeps its list
  // Choosing the same path again is enough to bring the new list into use; the help file itself
  // has not changed.
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), notes.c_str()), CHMSEARCH_OK);
  EXPECT_EQ(TitlesFound(handle.get(), "zyzzyva"), std::vector<std::string>{"Choosing a printer"});

  // Null is accepted as a request for the default list, but like a named list it takes effect only
  // with the next chmsearch_set_help_set.
  ASSERT_EQ(chmsearch_set_synonyms_file(handle.get(), nullptr), CHMSEARCH_OK);
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), notes.c_str()), CHMSEARCH_OK);
  EXPECT_TRUE(TitlesFound(handle.get(), "zyzzyva").empty());
}

TEST(CInterfaceSynonymsFile, WhatIsNoListIsRefusedAndTheNamedListStays) {
  testing_support::TempDir dir;
  const std::string own = dir.Write("own.xml", kOwnList).string();
  const std::string text = dir.Write("text.xml", "printer, zyzzyva").string();
  const std::string missing = (dir.path() / "missing.xml").string();
  const Handle handle = NewHandle();
  EXPECT_EQ(chmsearch_set_synonyms_file(nullptr, own.c_str()), CHMSEARCH_ERROR_INVALID_ARGUMENT);
  // The byte 0xFF cannot occur in UTF-8, so the path is refused as an argument before it matters
  // whether such a file exists.
  EXPECT_EQ(chmsearch_set_synonyms_file(handle.get(), "\xFF.xml"), CHMSEARCH_ERROR_INVALID_ARGUMENT);
  // A good list is named before the refusals, so that a refused call which dropped or replaced it
  // would show in the search at the end.
  ASSERT_EQ(chmsearch_set_synonyms_file(handle.get(), own.c_str()), CHMSEARCH_OK);
  // Covers a file that is not a synonym list, a missing file, a directory and an empty path. The
  // empty path is an error, whereas null resets to the default.
  for (const std::string& refused : {text, missing, dir.path().string(), std::string()}) {
    EXPECT_EQ(chmsearch_set_synonyms_file(handle.get(), refused.c_str()), CHMSEARCH_ERROR_NOT_SYNONYM_LIST) << refused;
  }
  const std::string notes = SamplePath("notes.chm");
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), notes.c_str()), CHMSEARCH_OK);
  EXPECT_EQ(TitlesFound(handle.get(), "zyzzyva"), std::vector<std::string>{"Choosing a printer"});
}

}  // namespace

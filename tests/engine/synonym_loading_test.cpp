// The engine keeps its synonym list across help sets of one language.
#include <gtest/gtest.h>

#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/syn_stop_handler.h"
#include "support/temp_dir.h"

namespace {

// Builds a one-group list in UTF-8 behind a byte order mark. The lcid goes into the list itself,
// so the language a list declares can differ from the one LoadSynonyms is asked for.
std::string ListFile(const std::string& lcid) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\"?><synonym-list><lcid>" + lcid +
         "</lcid><list-data><syn><word>print</word><word>printout</word></syn></list-data></synonym-list>";
}

TEST(SynonymLoading, KeptForTheSameLanguageReloadedForAnother) {
  testing_support::TempDir dir;
  const std::u16string path = platform::Utf8ToUtf16(dir.Write("synonyms.xml", ListFile("1033")).string());
  CHMParser engine;
  engine.LoadSynonyms(1033, path);
  const CSynStopHandler* first = engine.GetSynStopHandler();
  ASSERT_NE(first, nullptr);
  engine.LoadSynonyms(1033, path);
  // The same address shows that the second call left the first handler in place.
  EXPECT_EQ(engine.GetSynStopHandler(), first);
  engine.LoadSynonyms(1031, path);
  ASSERT_NE(engine.GetSynStopHandler(), nullptr);
  // The list says 1033, so a set in German reads it again every time.
  EXPECT_EQ(engine.GetSynStopHandler()->GetLcid(), 1033u);
}

TEST(SynonymLoading, UnusableListLeavesNoHandler) {
  testing_support::TempDir dir;
  CHMParser engine;
  engine.LoadSynonyms(1033, platform::Utf8ToUtf16(dir.Write("good.xml", ListFile("1033")).string()));
  ASSERT_NE(engine.GetSynStopHandler(), nullptr);
  // 1049 is not the language of the good list, so that list cannot simply be kept, and the failed
  // load has to drop it.
  engine.LoadSynonyms(1049, platform::Utf8ToUtf16((dir.path() / "missing.xml").string()));
  EXPECT_EQ(engine.GetSynStopHandler(), nullptr);
  // This file exists but ends inside its XML declaration, so parsing fails rather than opening.
  engine.LoadSynonyms(1049, platform::Utf8ToUtf16(dir.Write("bad.xml", "<?xml").string()));
  EXPECT_EQ(engine.GetSynStopHandler(), nullptr);
}

}  // namespace

// The topic count read on a thread of its own while a search goes on is the one
// GetTopicCount gives, whether the thread reads it, or the caller when the table
// of contents is small or Start was never called. In the threads test, so that
// the sanitizer run watches the thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chm/checked_containers.h"
#include "chmfile.h"
#include "engine/early_topic_count.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FixtureChm;

TEST(EarlyTopicCount, GivesWhatGetTopicCountGives) {
  testing_support::TempDir dir;
  FixtureChm chm = testing_support::SimpleChm("counted");
  for (int i = 0; i < 5; ++i) chm.topics.push_back({"t" + std::to_string(i) + ".htm", "T", "<p>Text.</p>"});
  const std::filesystem::path path = testing_support::CompileChm(dir.path(), chm);
  CheckedContainers verdicts;
  CHMFile file;
  ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(path.string()), &verdicts));
  const int32_t expected = file.GetTopicCount(u"");
  ASSERT_EQ(expected, 6);
  struct Case {
    const char* label;
    uint64_t earlyReadBytes;
    bool start;
    bool onThread;
  };
  for (const Case& c : {Case{"on a thread", 0, true, true}, Case{"small contents", uint64_t{1} << 40, true, false},
                        Case{"never started", 0, false, false}}) {
    EarlyTopicCount count(file, u"", &verdicts, c.earlyReadBytes);
    if (c.start) count.Start();
    EXPECT_EQ(count.ReadsEarly(), c.onThread) << c.label;
    EXPECT_EQ(count.Take(), expected) << c.label;
  }
}

}  // namespace

// A large read shared out over threads gives what one read on one thread gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chm/threaded_retrieve.h"
#include "chmfile.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

// Reads the same ranges of one large compiled page twice, once with a plain RetrieveObject and
// once through RetrieveObjectOnThreads, and expects equal counts and equal buffers.
TEST(ThreadedRetrieve, SameBytesAsOneRead) {
  testing_support::TempDir dir;
  testing_support::FixtureChm chm = testing_support::SimpleChm("large");
  std::string body;
  // 7919 and 100003 share no factor, so no number repeats in these lines and a block put in the
  // wrong place changes the bytes.
  for (int line = 0; body.size() < 600 * 1024; ++line) body += "<p>Line " + std::to_string(line * 7919 % 100003) + "</p>\n";
  chm.topics.push_back({"big.htm", "Big", body});
  const std::filesystem::path path = testing_support::CompileChm(dir.path(), chm);
  CHMFile file;
  ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(path.string())));
  chmUnitInfo page{};
  ASSERT_TRUE(file.ResolveObject(std::string("/big.htm"), page));
  ASSERT_EQ(page.space, 1);
  struct Case {
    uint64_t start;
    uint64_t count;
    uint64_t leastBytes;
  };
  const uint64_t length = page.length;
  // The fourth case asks for 100000 bytes where 5000 are left, and the last starts right at the
  // end, where none are.
  for (const Case& c : {Case{0, length, 1}, Case{12345, length - 20000, 1}, Case{70001, 200000, 1},
                        Case{length - 5000, 100000, 1}, Case{0, length, kThreadedRetrieveBytes},
                        Case{length, 10, 1}}) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.count);
    // Both buffers start with the same fill and have one spare byte, so comparing them whole also
    // shows a write past the count.
    std::vector<unsigned char> expected(c.count + 1, 0xAA);
    std::vector<unsigned char> got(c.count + 1, 0xAA);
    const uint64_t expectedCount = file.RetrieveObject(page, expected.data(), c.start, c.count);
    EXPECT_EQ(RetrieveObjectOnThreads(file, page, got.data(), c.start, c.count, c.leastBytes), expectedCount);
    EXPECT_EQ(got, expected);
  }
}

}  // namespace

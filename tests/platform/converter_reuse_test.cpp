// Code-page conversions open one iconv descriptor per thread and conversion, not
// one per string: opening takes a process-wide glibc lock that would make threads
// searching side by side wait for each other.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <thread>

#include "platform/code_page.h"
#include "platform/wide_string.h"

namespace {

thread_local int opensOnThisThread = 0;

}  // namespace

// Counts the calls of this thread and hands them on to the C library.
extern "C" iconv_t iconv_open(const char* to, const char* from) {
  using Open = iconv_t (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  ++opensOnThisThread;
  return real(to, from);
}

namespace {

// Decodes and encodes many strings of `codePage` on a new thread; the number of
// descriptors that thread opened.
int OpensForManyStrings(unsigned codePage, const std::string& bytes, const std::u16string& text) {
  int opens = -1;
  std::thread worker([&] {
    for (int i = 0; i < 500; ++i) {
      EXPECT_EQ(platform::DecodeCodePage(bytes, codePage), text);
      EXPECT_EQ(platform::EncodeCodePageExactly(text, codePage), bytes);
      EXPECT_EQ(platform::EncodeCodePage(text + u"\uD55C", codePage), bytes + "?");
    }
    opens = opensOnThisThread;
  });
  worker.join();
  return opens;
}

TEST(ConverterReuse, OneDescriptorPerThreadAndDirection) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::u16string text;
  };
  for (const Case& c : {Case{936, "\xD6\xD0\xCE\xC4", u"中文"}, Case{932, "\x93\xFA\x96\x7B", u"日本"},
                        Case{1251, "\xEC\xE8\xF0", u"мир"}}) {
    // Each thread opens its own encoder (used by both kinds of encoding) and, for a
    // double-byte code page, its own decoder; the table of a single-byte code page
    // is built once, by the first thread that decodes with it.
    for (int thread = 0; thread < 2; ++thread) {
      const int opens = OpensForManyStrings(c.codePage, c.bytes, c.text);
      EXPECT_GE(opens, 1) << c.codePage;
      EXPECT_LE(opens, 2) << c.codePage;
    }
  }
}

}  // namespace

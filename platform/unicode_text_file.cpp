#include "platform/unicode_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"
#include "platform/utf16.h"
#include "platform/wide_string.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char16_t kUtf16ByteOrderMark = 0xFEFF;

constexpr char16_t kReplacementCharacter = 0xFFFD;

void ReplaceUnpairedSurrogates(std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (StartsSurrogatePair(text, i)) {
      ++i;
    } else if (IsSurrogate(text[i])) {
      text[i] = kReplacementCharacter;
    }
  }
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  if (bytes.size() % 2 != 0) text.push_back(kReplacementCharacter);
  if (!text.empty() && text.front() == kUtf16ByteOrderMark) text.erase(0, 1);
  ReplaceUnpairedSurrogates(text);
  return text;
}

void ConvertCrLfToLf(std::u16string& text) { ReplaceAll(text, u"\r\n", u"\n"); }

// Reads at most `limit` + 1 bytes, so that a file that grew past the limit after
// its size was checked is still noticed.
std::optional<std::string> ReadAtMost(int fd, uint64_t limit) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > limit) return std::nullopt;
  }
}

}  // namespace

std::u16string DecodeUnicodeText(std::string_view bytes) {
  // Utf8ToUtf16 gives U+FFFD for each malformed stretch.
  std::u16string text = bytes.starts_with(kUtf8ByteOrderMark) ? Utf8ToUtf16(bytes.substr(kUtf8ByteOrderMark.size()))
                                                              : DecodeUtf16Le(bytes);
  ConvertCrLfToLf(text);
  return text;
}

std::optional<std::u16string> ReadUnicodeTextFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // Non-blocking, so that a FIFO at the path cannot hang the open; it is then
  // refused as not being a regular file.
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsValid()) return std::nullopt;
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(info.st_size) > kMaxUnicodeTextFileBytes) return std::nullopt;
  const std::optional<std::string> bytes = ReadAtMost(file.get(), kMaxUnicodeTextFileBytes);
  if (!bytes) return std::nullopt;
  return DecodeUnicodeText(*bytes);
}

}  // namespace platform

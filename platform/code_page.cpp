#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/wide_string.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

unsigned CodePageForPrimaryLanguage(uint32_t primary) {
  switch (primary) {
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x1C: case 0x24:
      return 1250;  // Czech, Hungarian, Polish, Romanian, Slovak, Albanian, Slovenian
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: case 0x3F: case 0x40:
    case 0x44: case 0x50:
      return 1251;  // Bulgarian, Russian, Ukrainian, Belarusian, Macedonian, Kazakh, ...
    case 0x08: return 1253;  // Greek
    case 0x1F: return 1254;  // Turkish
    case 0x0D: return 1255;  // Hebrew
    case 0x01: case 0x20: case 0x29: return 1256;  // Arabic, Urdu, Farsi
    case 0x25: case 0x26: case 0x27: return 1257;  // Estonian, Latvian, Lithuanian
    case 0x2A: return 1258;  // Vietnamese
    case 0x1E: return 874;   // Thai
    case 0x11: return 932;   // Japanese
    case 0x12: return 949;   // Korean
    default: return 1252;
  }
}

const char* IconvName(unsigned codePage) {
  switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return "CP1252";
  }
}

bool IsSingleByte(unsigned codePage) {
  return !IsDoubleByteCodePage(codePage) && codePage != 1258;  // 1258 combines characters
}

enum class Direction { kToUtf16, kFromUtf16 };

// The iconv descriptors of one thread, one per code page and direction. Opening a
// descriptor takes a process-wide glibc lock (and may load a conversion module), so
// a thread opens each conversion once and reuses it for every string it converts.
// No two threads share a descriptor, so none needs a lock of its own; a conversion
// that cannot be opened is remembered too, so that it is not tried again.
class ThreadConverters {
 public:
  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  ~ThreadConverters() {
    for (const Converter& converter : converters_) {
      if (converter.cd != kUnavailable) iconv_close(converter.cd);
    }
  }

  // A descriptor in its initial shift state, or kUnavailable.
  iconv_t Get(unsigned codePage, Direction direction) {
    for (const Converter& converter : converters_) {
      if (converter.codePage == codePage && converter.direction == direction) return Reset(converter.cd);
    }
    const char* name = IconvName(codePage);
    const iconv_t cd =
        direction == Direction::kToUtf16 ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    converters_.push_back({codePage, direction, cd});
    return cd;
  }

  static inline const iconv_t kUnavailable = reinterpret_cast<iconv_t>(-1);

 private:
  struct Converter {
    unsigned codePage;
    Direction direction;
    iconv_t cd;
  };

  static iconv_t Reset(iconv_t cd) {
    if (cd != kUnavailable) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

  std::vector<Converter> converters_;
};

iconv_t ConverterFor(unsigned codePage, Direction direction) {
  thread_local ThreadConverters converters;
  return converters.Get(codePage, direction);
}

// Converts with iconv; returns false when the descriptor cannot be made.
bool IconvToUtf16(unsigned codePage, std::string_view bytes, std::u16string& out) {
  iconv_t cd = ConverterFor(codePage, Direction::kToUtf16);
  if (cd == ThreadConverters::kUnavailable) return false;
  out.clear();
  std::string buffer(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = buffer.data();
  size_t outLeft = buffer.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      // Skip the byte that does not decode and mark the spot.
      if (outLeft < 2) break;
      outPtr[0] = static_cast<char>(kReplacement & 0xFF);
      outPtr[1] = static_cast<char>(kReplacement >> 8);
      outPtr += 2;
      outLeft -= 2;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    break;  // E2BIG cannot happen with four bytes out per byte in
  }
  const size_t produced = buffer.size() - outLeft;
  out.resize(produced / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(buffer[2 * i]) |
                                   (static_cast<uint8_t>(buffer[2 * i + 1]) << 8));
  }
  return true;
}

// Encodes UTF-16 code units with iconv. False when the descriptor cannot be made or
// the text holds a character the code page lacks (or a lone surrogate).
bool IconvFromUtf16(unsigned codePage, std::u16string_view text, std::string& out) {
  iconv_t cd = ConverterFor(codePage, Direction::kFromUtf16);
  if (cd == ThreadConverters::kUnavailable) return false;
  std::string units(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    units[2 * i] = static_cast<char>(text[i] & 0xFF);
    units[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  // Four bytes cover any character of these code pages, and a surrogate pair (two
  // units in) never yields more than four either.
  std::string buffer(text.size() * 4 + 16, '\0');
  char* in = units.data();
  size_t inLeft = units.size();
  char* outPtr = buffer.data();
  size_t outLeft = buffer.size();
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    return false;
  }
  out.assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

bool IsAscii(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

using ByteTable = std::array<char16_t, 256>;

ByteTable BuildTable(unsigned codePage) {
  ByteTable table{};
  for (unsigned b = 0; b < 256; ++b) {
    std::u16string one;
    const char byte = static_cast<char>(b);
    if (b < 0x80) {
      table[b] = static_cast<char16_t>(b);
    } else if (IconvToUtf16(codePage, std::string_view(&byte, 1), one) && one.size() == 1) {
      table[b] = one[0];
    } else {
      table[b] = kReplacement;
    }
  }
  return table;
}

// Single-byte code pages are decoded through a table built once per code page, the
// first time a string of it is decoded, which keeps decoding thousands of titles
// cheap. Once built, a table is read without any lock.
const ByteTable& TableFor(unsigned codePage) {
  static constexpr std::array<unsigned, 9> kCodePages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257};
  struct LazyTable {
    std::once_flag built;
    ByteTable table;
  };
  static std::array<LazyTable, kCodePages.size()> tables;
  // IconvName reads every other code page as 1252.
  size_t slot = 3;
  for (size_t i = 0; i < kCodePages.size(); ++i) {
    if (kCodePages[i] == codePage) slot = i;
  }
  LazyTable& lazy = tables[slot];
  std::call_once(lazy.built, [&] { lazy.table = BuildTable(kCodePages[slot]); });
  return lazy.table;
}

}  // namespace

unsigned CodePageForLcid(uint32_t lcid) {
  switch (lcid & 0xFFFF) {
    case 0x0804: case 0x1004: return 936;             // Chinese, simplified
    case 0x0404: case 0x0C04: case 0x1404: return 950;  // Chinese, traditional
    case 0x081A: case 0x141A: case 0x241A: return 1250;  // Serbian and Bosnian, Latin
    case 0x0C1A: case 0x1C1A: case 0x201A: case 0x281A: return 1251;  // Cyrillic forms
    case 0x041A: case 0x101A: return 1250;             // Croatian
    case 0x042C: case 0x0443: return 1254;             // Azeri and Uzbek, Latin
    case 0x082C: case 0x0843: return 1251;             // Azeri and Uzbek, Cyrillic
    default: break;
  }
  if ((lcid & 0x3FF) == 0x04) return 936;
  return CodePageForPrimaryLanguage(lcid & 0x3FF);
}

bool IsDoubleByteCodePage(unsigned codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsLeadByte(unsigned codePage, uint8_t byte) {
  switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936: case 949: case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

std::u16string DecodeCodePage(std::string_view bytes, unsigned codePage) {
  if (!HasNonAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  if (IsSingleByte(codePage)) {
    const ByteTable& table = TableFor(codePage);
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = table[static_cast<uint8_t>(bytes[i])];
    return out;
  }
  std::u16string out;
  if (!IconvToUtf16(codePage, bytes, out)) return Utf8ToUtf16(bytes);
  return out;
}

std::u16string DecodeChmText(std::string_view bytes, uint32_t lcid) {
  if (!HasNonAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  if (IsValidUtf8(bytes)) return Utf8ToUtf16(bytes);
  return DecodeCodePage(bytes, CodePageForLcid(lcid));
}

std::optional<std::string> EncodeCodePageExactly(std::u16string_view text, unsigned codePage) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  std::string out;
  if (!IconvFromUtf16(codePage, text, out)) return std::nullopt;
  return out;
}

std::string EncodeCodePage(std::u16string_view text, unsigned codePage) {
  if (std::optional<std::string> exact = EncodeCodePageExactly(text, codePage)) return *std::move(exact);
  if (ConverterFor(codePage, Direction::kFromUtf16) == ThreadConverters::kUnavailable) return Utf16ToUtf8(text);
  // Character by character, so that only the ones the code page lacks become '?'.
  std::string out;
  std::string one;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (IconvFromUtf16(codePage, std::u16string_view(&c, 1), one)) {
      out += one;
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace platform

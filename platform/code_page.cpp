#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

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
  return codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950 &&
         codePage != 1258;  // 1258 combines characters, so it is not a simple table
}

// Converts with iconv; returns false when the descriptor cannot be made.
bool IconvToUtf16(const char* from, std::string_view bytes, std::u16string& out) {
  iconv_t cd = iconv_open("UTF-16LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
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
      continue;
    }
    break;  // E2BIG cannot happen with four bytes out per byte in
  }
  iconv_close(cd);
  const size_t produced = buffer.size() - outLeft;
  out.resize(produced / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(buffer[2 * i]) |
                                   (static_cast<uint8_t>(buffer[2 * i + 1]) << 8));
  }
  return true;
}

using ByteTable = std::array<char16_t, 256>;

// Single-byte code pages are decoded through a table built once per code page,
// which keeps decoding thousands of titles cheap.
const ByteTable& TableFor(unsigned codePage) {
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<ByteTable>> tables;
  std::lock_guard<std::mutex> guard(mutex);
  auto& slot = tables[codePage];
  if (!slot) {
    slot = std::make_unique<ByteTable>();
    for (unsigned b = 0; b < 256; ++b) {
      std::u16string one;
      const char byte = static_cast<char>(b);
      if (b < 0x80) {
        (*slot)[b] = static_cast<char16_t>(b);
      } else if (IconvToUtf16(IconvName(codePage), std::string_view(&byte, 1), one) &&
                 one.size() == 1) {
        (*slot)[b] = one[0];
      } else {
        (*slot)[b] = kReplacement;
      }
    }
  }
  return *slot;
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

std::u16string DecodeCodePage(std::string_view bytes, unsigned codePage) {
  if (!HasNonAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  if (IsSingleByte(codePage)) {
    const ByteTable& table = TableFor(codePage);
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = table[static_cast<uint8_t>(bytes[i])];
    return out;
  }
  std::u16string out;
  if (!IconvToUtf16(IconvName(codePage), bytes, out)) return Utf8ToUtf16(bytes);
  return out;
}

std::u16string DecodeChmText(std::string_view bytes, uint32_t lcid) {
  if (!HasNonAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  if (IsValidUtf8(bytes)) return Utf8ToUtf16(bytes);
  return DecodeCodePage(bytes, CodePageForLcid(lcid));
}

std::string EncodeCodePage(std::u16string_view text, unsigned codePage) {
  bool ascii = true;
  for (char16_t c : text) ascii = ascii && c < 0x80;
  if (ascii) return std::string(text.begin(), text.end());
  iconv_t cd = iconv_open(IconvName(codePage), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return Utf16ToUtf8(text);
  std::string out;
  std::string one(8, '\0');
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char unit[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char* in = unit;
    size_t inLeft = 2;
    char* outPtr = one.data();
    size_t outLeft = one.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');
    } else {
      out.append(one.data(), one.size() - outLeft);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace platform

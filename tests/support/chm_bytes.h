// Little helpers for tests that spell out binary records byte by byte. CHM
// structures are little-endian throughout, except the directory's variable-length
// integers, which are big-endian groups of seven bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

inline void AppendU8(std::string& out, std::uint8_t value) {
  out.push_back(static_cast<char>(value));
}

inline void AppendU16(std::string& out, std::uint16_t value) {
  AppendU8(out, static_cast<std::uint8_t>(value & 0xFFu));
  AppendU8(out, static_cast<std::uint8_t>(value >> 8));
}

inline void AppendU32(std::string& out, std::uint32_t value) {
  AppendU16(out, static_cast<std::uint16_t>(value & 0xFFFFu));
  AppendU16(out, static_cast<std::uint16_t>(value >> 16));
}

inline void AppendU64(std::string& out, std::uint64_t value) {
  AppendU32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
  AppendU32(out, static_cast<std::uint32_t>(value >> 32));
}

// Signed fields (such as the directory's "-1 = none" chunk numbers) are stored as
// their two's-complement bit pattern.
inline void AppendI32(std::string& out, std::int32_t value) {
  AppendU32(out, static_cast<std::uint32_t>(value));
}

// The text followed by its terminating NUL, as 8-bit strings are stored in system
// records and string tables.
inline void AppendCString(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\0');
}

// The directory's ENCINT: seven bits per byte, most significant group first, the
// high bit set on every byte except the last.
inline void AppendEncInt(std::string& out, std::uint64_t value) {
  char groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<char>(value & 0x7Fu);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<char>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

// Overwrites four bytes at `offset` of an already built string, for patching a
// field of a record (or of a whole container) after the fact.
inline void PutU32At(std::string& out, std::size_t offset, std::uint32_t value) {
  std::string bytes;
  AppendU32(bytes, value);
  out.replace(offset, bytes.size(), bytes);
}

}  // namespace testing_support

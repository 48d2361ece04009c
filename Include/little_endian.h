// Little-endian integers at a position the caller has already checked to lie inside
// the bytes (ByteReader checks before it calls them; the container check reads whole
// headers before decoding them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline uint16_t U16At(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

inline uint32_t U32At(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

inline uint64_t U64At(std::string_view bytes, size_t at) {
  return uint64_t{U32At(bytes, at)} | (uint64_t{U32At(bytes, at + 4)} << 32);
}

inline int32_t I32At(std::string_view bytes, size_t at) { return static_cast<int32_t>(U32At(bytes, at)); }

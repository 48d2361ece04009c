// Little-endian integers at a position the caller has already checked to lie inside
// the bytes (ByteReader checks before it calls them; the container check reads whole
// headers before decoding them).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace little_endian_detail {

// One load where the processor's byte order is the file's, byte by byte elsewhere:
// the index and directory readers take millions of these per search.
template <typename Integer>
Integer LoadAt(std::string_view bytes, size_t at) {
  Integer value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes.data() + at, sizeof value);
  } else {
    for (size_t i = 0; i < sizeof value; ++i) {
      value = static_cast<Integer>(value | (static_cast<Integer>(static_cast<unsigned char>(bytes[at + i])) << (8 * i)));
    }
  }
  return value;
}

}  // namespace little_endian_detail

inline uint16_t U16At(std::string_view bytes, size_t at) { return little_endian_detail::LoadAt<uint16_t>(bytes, at); }

inline uint32_t U32At(std::string_view bytes, size_t at) { return little_endian_detail::LoadAt<uint32_t>(bytes, at); }

inline uint64_t U64At(std::string_view bytes, size_t at) { return little_endian_detail::LoadAt<uint64_t>(bytes, at); }

inline int32_t I32At(std::string_view bytes, size_t at) { return static_cast<int32_t>(U32At(bytes, at)); }

// A bounded little-endian reader over bytes that came from a file.
//
// Every read checks what is left first and moves only on success, so a damaged
// structure can end its own decoding cleanly without ever reading past its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "little_endian.h"

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  size_t remaining() const { return bytes_.size() - position_; }
  size_t position() const { return position_; }
  size_t size() const { return bytes_.size(); }

  [[nodiscard]] bool ReadU8(uint8_t& value) {
    if (remaining() < 1) return false;
    value = static_cast<uint8_t>(Byte(position_));
    position_ += 1;
    return true;
  }

  [[nodiscard]] bool ReadU16(uint16_t& value) {
    if (remaining() < 2) return false;
    value = ::U16At(bytes_, position_);
    position_ += 2;
    return true;
  }

  [[nodiscard]] bool ReadU32(uint32_t& value) {
    if (remaining() < 4) return false;
    value = PeekU32At(position_);
    position_ += 4;
    return true;
  }

  [[nodiscard]] bool Skip(size_t count) {
    if (remaining() < count) return false;
    position_ += count;
    return true;
  }

  [[nodiscard]] bool Seek(size_t offset) {
    if (offset > bytes_.size()) return false;
    position_ = offset;
    return true;
  }

  // The 32-bit value at an absolute offset, or false when it does not fit.
  [[nodiscard]] bool U32At(size_t offset, uint32_t& value) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
    value = PeekU32At(offset);
    return true;
  }

  // Bytes from `offset` up to the first NUL or the end, whichever comes first.
  std::string_view CStringAt(size_t offset) const {
    if (offset >= bytes_.size()) return {};
    const std::string_view rest = bytes_.substr(offset);
    return rest.substr(0, rest.find('\0'));
  }

  std::string_view bytes() const { return bytes_; }

 private:
  uint32_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
  uint32_t PeekU32At(size_t at) const { return ::U32At(bytes_, at); }

  std::string_view bytes_;
  size_t position_ = 0;
};

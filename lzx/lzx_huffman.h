// One of LZX's canonical Huffman codes (the pretree, main, length and aligned-offset
// trees), built from the code lengths a block sends and decoded through a lookup
// table on the code's first bits, with a walk by length for the rare longer codes.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "lzx/lzx_bit_reader.h"

class LzxHuffmanCode {
 public:
  static constexpr int kMaxCodeBits = 16;
  // Returned by Decode for bits that begin no code of the tree.
  static constexpr uint32_t kNoSymbol = 0xFFFF;

  // `tableBits` of the code are looked up at once (at most kMaxCodeBits).
  explicit LzxHuffmanCode(int tableBits) : tableBits_(tableBits), table_(size_t{1} << tableBits) {}

  // Builds the code of `lengths` (0: the symbol is absent; at most kMaxCodeBits).
  // False when the lengths over-fill the code space, or leave part of it empty while
  // giving any symbol a code: no encoder sends either. A tree of only absent symbols
  // is accepted (a block may never use it), and then decodes nothing.
  bool Build(std::span<const uint8_t> lengths);

  // The symbol the next bits begin, consuming its code; kNoSymbol, consuming
  // nothing, when they begin none. The reader must hold kMaxCodeBits bits.
  uint32_t Decode(LzxBitReader& bits) const { return View().Decode(bits); }

 private:
  struct Entry {
    uint16_t symbol = 0;
    uint8_t length = 0;  // 0: the code is longer than the table, or there is none
  };

 public:
  // The code as a decoding loop holds it: the table's address and size in locals,
  // which a store into the decoded bytes (an unsigned char, which may alias
  // anything) does not make the compiler load again.
  //
  // With `kTableBits` (the code's own width, checked when made) the lookup shifts
  // by a constant, which leaves a decoding loop one more register.
  template <int kTableBits = 0>
  class Reader {
   public:
    explicit Reader(const LzxHuffmanCode& code)
        : table_(code.table_.data()), tableBits_(kTableBits != 0 ? kTableBits : code.tableBits_), code_(code) {
      assert(kTableBits == 0 || kTableBits == code.tableBits_);
    }
    uint32_t Decode(LzxBitReader& bits) const {
      const Entry entry = table_[bits.Peek(kTableBits != 0 ? kTableBits : tableBits_)];
      if (entry.length != 0) {
        bits.Skip(entry.length);
        return entry.symbol;
      }
      const Entry longer = code_.DecodeLong(bits.Peek(kMaxCodeBits));
      if (longer.length == 0) return kNoSymbol;
      bits.Skip(longer.length);
      return longer.symbol;
    }

   private:
    const Entry* table_;
    int tableBits_;
    const LzxHuffmanCode& code_;
  };
  template <int kTableBits = 0>
  Reader<kTableBits> View() const { return Reader<kTableBits>(*this); }

 private:

  // The code longer than the table that `next` (the next kMaxCodeBits bits) begins;
  // length 0 when none. It takes the bits by value, so that a decoder's bit reader
  // never has its address taken and can live in registers.
  Entry DecodeLong(uint32_t next) const;

  int tableBits_;
  std::vector<Entry> table_;
  // For the codes longer than the table: per length, the first code, how many codes
  // and where their symbols start in `sorted_`.
  std::array<uint32_t, kMaxCodeBits + 1> firstCode_{};
  std::array<uint16_t, kMaxCodeBits + 1> count_{};
  std::array<uint16_t, kMaxCodeBits + 1> firstIndex_{};
  std::vector<uint16_t> sorted_;
};

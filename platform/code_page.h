// 8-bit text of CHM files.
//
// Strings stored inside a CHM file (titles, paths, sitemap values, index words,
// topic pages) are 8-bit, in the Windows code page of the file's language. A Linux
// process has no ANSI code page of its own, so the file's LCID picks the code page
// that a Windows machine of that language would use. Free Pascal's compiler writes
// UTF-8 instead, so text that is well-formed UTF-8 and not plain ASCII is read as
// UTF-8.
//
// Conversions reuse one iconv descriptor per thread and code page (opening one
// takes a process-wide lock), so threads that convert at the same time neither
// wait for each other nor share a descriptor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Windows ANSI code page of a language: 1252 for Western languages and as the
// default; 1250, 1251, 1253 to 1258, 874, 932, 936, 949 and 950 for theirs.
unsigned CodePageForLcid(uint32_t lcid);

// The Windows double-byte code pages: 932, 936, 949 and 950. Their characters are
// one byte below 0x80 (and the single-byte katakana of 932) or a lead byte and a
// trail byte, and a trail byte may be anything from 0x40 up, letters included.
bool IsDoubleByteCodePage(unsigned codePage);
// Whether `byte`, where a character starts, is the lead byte of a double-byte
// character in `codePage` (always false in the single-byte code pages).
bool IsLeadByte(unsigned codePage, uint8_t byte);

// Decodes bytes of the given code page. Bytes that do not decode become U+FFFD.
std::u16string DecodeCodePage(std::string_view bytes, unsigned codePage);

// Decodes a string read from a CHM file of the given language (the UTF-8 rule above
// included).
std::u16string DecodeChmText(std::string_view bytes, uint32_t lcid);

// Encodes for a code page; nullopt when it cannot represent every character.
std::optional<std::string> EncodeCodePageExactly(std::u16string_view text, unsigned codePage);

// Encodes for a code page; characters it cannot represent become '?'.
std::string EncodeCodePage(std::u16string_view text, unsigned codePage);

}  // namespace platform

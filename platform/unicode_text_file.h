// Whole-file reading of small Unicode text files (the synonym and stop-word list).
//
// A file that starts with the UTF-8 byte-order mark is UTF-8; any other file is
// UTF-16 little-endian, with or without its byte-order mark. That is how the list
// files written by Windows tools come: "Unicode" there means UTF-16LE. Line ends
// CR LF come back as LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Files larger than this are refused: the lists read this way are small, and a
// cap keeps a wrong path (a disk image, a device) from filling memory.
constexpr uint64_t kMaxUnicodeTextFileBytes = 16u * 1024u * 1024u;

// Decodes the bytes of a Unicode text file as described above. What is not text
// becomes U+FFFD, one for each malformed stretch of UTF-8 after the UTF-8 mark, an
// odd final byte, or a surrogate without its partner, and the rest reads as it
// would without it: one stray byte, often outside the part a reader looks at, does
// not cost the whole file.
std::u16string DecodeUnicodeText(std::string_view bytes);

// Reads and decodes the regular file at `path` (UTF-8 file-system path). Empty
// when the file cannot be opened or read, is not a regular file, or is larger than
// kMaxUnicodeTextFileBytes.
std::optional<std::u16string> ReadUnicodeTextFile(const std::string& path);

}  // namespace platform

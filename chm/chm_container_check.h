// A look at a CHM file's container before chmlib is given it. chmlib trusts the
// offsets, sizes and counts a file states about itself: some inconsistent values
// make it divide by zero, read past its buffers, loop without end or allocate
// without bound inside chm_open or a later lookup or read. This check reads the
// raw file with bounded reads and refuses such a file, so that opening it fails
// cleanly instead. It is narrow on purpose: what chmlib handles by itself (a header
// it refuses, a read that fails) passes, and so does every real help file.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

class BoundedFileReader;
struct DirectoryLayout;

// What the check learns of a sound file for reading it safely.
struct ChmContainerFacts {
  // Bytes of the compressed section whose compressed frames all lie inside the file;
  // reads beyond would make chmlib decompress bytes it never read.
  uint64_t readableCompressedBytes = std::numeric_limits<uint64_t>::max();
  // The file's size, and how far its directory and its content section say it
  // reaches (0 when its headers could not be read). A file that ends before its own
  // structures do was cut short, as by a download that stopped: it is read as far
  // as it is whole, and whatever lay beyond is missing from every answer.
  uint64_t fileBytes = 0;
  uint64_t expectedBytes = 0;

  bool IsCutShort() const { return expectedBytes > fileBytes; }
};

// Empty when the file can be handed to chmlib (and then `facts`, when given, is
// filled); otherwise what is damaged, for example "the compression window size is 0".
std::optional<std::string> FindChmContainerDamage(const std::string& nativePath,
                                                  ChmContainerFacts* facts = nullptr);
// The same for the file open on `fd`, which is left open. Check the descriptor that
// will be handed to chmlib, not a path, so that no other file can take the checked
// one's place in between.
std::optional<std::string> FindOpenChmContainerDamage(int fd, ChmContainerFacts* facts = nullptr);

// Where chm_open finds the directory of the file `file` reads: the ITSF header names
// the ITSP header, which gives the chunk size, how many chunks there are and where
// a lookup starts. False when either header is one chm_open refuses. For a file
// that passed the check the layout is the one the check walked: every chunk size in
// bounds, the root among the chunks.
bool ReadChmDirectoryLayout(const BoundedFileReader& file, DirectoryLayout& layout);

// One large read of an internal file shared out over threads, each reading its
// own stretch through its own open of the same file (CHMFile::OpenSameFile).
//
// A page of several hundred kilobytes takes milliseconds to decompress, frame
// after frame; stretches that begin at the compressed section's 64 KiB marks
// decompress side by side, each from the reset point before it.
#pragma once

#include <cstdint>

#include "chmfile.h"

// Reads of at least this many bytes of the compressed section are shared out.
constexpr uint64_t kThreadedRetrieveBytes = 256 * 1024;

// What file.RetrieveObject(unit, buffer, start, count) gives.
uint64_t RetrieveObjectOnThreads(const CHMFile& file, const chmUnitInfo& unit, void* buffer, uint64_t start,
                                 uint64_t count, uint64_t leastBytes = kThreadedRetrieveBytes);

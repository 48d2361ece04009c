// Descends the word tree from its root to the leaf where a keyword's words begin.
#pragma once

#include <chm_lib.h>

#include <cstdint>
#include <string>

class CHMFile;
struct FtsIndexHeader;

// The offset of the leaf to scan for `keyword`, or 0 when there is none: the
// keyword is greater than every word of an index node on the way, the root offset
// is 0, or a node cannot be read. A descent that comes back to a node it has read,
// or a tree deeper than any real index, finds nothing.
uint32_t FindLeafNode(const CHMFile& file, const chmUnitInfo& index, const FtsIndexHeader& header,
                      const std::u16string& keyword);

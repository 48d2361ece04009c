// Descends the word tree from its root to the leaf where a keyword's words begin.
#pragma once

#include <chm_lib.h>

#include <cstdint>

class CHMFile;
class IndexWordEncoding;
class KeywordBytes;
struct FtsIndexHeader;

// The offset of the leaf to scan for `keyword`, or 0 when there is none: the
// keyword is greater than every word of an index node on the way, the root offset
// is 0, or a node cannot be read. A descent that comes back to a node it has read,
// or a tree deeper than any real index, finds nothing, and so does a keyword that
// the index's code page cannot encode. The nodes read teach `encoding`.
uint32_t FindLeafNode(const CHMFile& file, const chmUnitInfo& index, const FtsIndexHeader& header,
                      const KeywordBytes& keyword, IndexWordEncoding& encoding);

// Scans leaves of the word tree for one keyword lookup, decoding the location list
// of every word the matcher accepts.
//
// When the matching words run to the end of a leaf, the scan goes on in the next
// leaf (each leaf names the one after it): on large help files the words of one
// prefix often span leaves. The chain is followed at most once per leaf the index
// can hold, never back to a leaf already scanned.
#pragma once

#include <cstdint>

#include "fts/location_decoder.h"

class CHMFile;
class CSRTopicInfoArr;
class IndexWordEncoding;
class LeafWordMatcher;
struct FtsIndexHeader;

// False when the first leaf cannot be read. `encoding` is the one the matcher
// compares in; the leaves read teach it.
bool ScanLeaves(const CHMFile& file, const chmUnitInfo& index, TopicTables& tables, const FtsIndexHeader& header,
                uint32_t firstLeaf, IndexWordEncoding& encoding, LeafWordMatcher& matcher,
                CSRTopicInfoArr& topicSet, KeywordSlot slot);

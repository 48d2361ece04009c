/*
 * Reads the header fields a word lookup needs from their fixed offsets and refuses scales the
 * location decoder cannot read. The fields are gathered in a local header first, so a failure
 * leaves the caller's header as it was.
 */
#include "fts/index_header.h"

#include "byte_reader.h"
#include "fts/encoded_int.h"

namespace {

constexpr size_t kRootOffsetAt = 0x14;
constexpr size_t kCodesAt = 0x1E;
constexpr size_t kNodeLengthAt = 0x2E;

}  // namespace

bool ParseIndexHeader(std::string_view bytes, FtsIndexHeader& header) {
  if (bytes.size() < FtsIndexHeader::kSize) return false;
  ByteReader reader(bytes);
  FtsIndexHeader parsed;
  LocationCodes& codes = parsed.codes;
  // The reads depend on their order: depth follows the root offset directly, and the six code
  // bytes are consecutive from 0x1E. The first failure skips the rest.
  const bool complete = reader.Seek(kRootOffsetAt) && reader.ReadU32(parsed.rootOffset) &&
                        reader.ReadU16(parsed.depth) && reader.Seek(kCodesAt) &&
                        reader.ReadU8(codes.documentScale) && reader.ReadU8(codes.documentRoot) &&
                        reader.ReadU8(codes.codeCountScale) && reader.ReadU8(codes.codeCountRoot) &&
                        reader.ReadU8(codes.locationScale) && reader.ReadU8(codes.locationRoot) &&
                        reader.Seek(kNodeLengthAt) && reader.ReadU32(parsed.nodeLength);
  if (!complete) return false;
  if (codes.documentScale != kSupportedScale || codes.codeCountScale != kSupportedScale ||
      codes.locationScale != kSupportedScale) {
    return false;
  }
  header = parsed;
  return true;
}

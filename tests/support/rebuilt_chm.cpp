/*
 * Enumerates a CHM's directory through chmlib, whose C callbacks reach the caller's state only by
 * the void* context: a Collected for the rebuild, a vector for the listing.
 */
#include "support/rebuilt_chm.h"

#include <chm_lib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {
namespace {

struct Collected {
  chmFile* handle = nullptr;
  ChmWriter writer;
};

int AddUnit(chmFile* /*handle*/, chmUnitInfo* unit, void* context) {
  auto& collected = *static_cast<Collected*>(context);
  const std::string path = unit->path;
  if (unit->space == CHM_COMPRESSED) {
    // No bytes are read here: the entry names section 1 with the unit's own start and length.
    collected.writer.AddEntry(path, {1, unit->start, unit->length});
    return CHM_ENUMERATOR_CONTINUE;
  }
  std::string bytes(static_cast<size_t>(unit->length), '\0');
  if (unit->length > 0) {
    const LONGINT64 got = chm_retrieve_object(collected.handle, unit, reinterpret_cast<unsigned char*>(bytes.data()),
                                              0, static_cast<LONGINT64>(unit->length));
    // A short read shortens the entry to the bytes got; an error (zero or less) leaves it empty.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  collected.writer.AddFile(path, std::move(bytes));
  return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

ChmWriter RebuildWithWriter(const std::filesystem::path& chm) {
  const std::unique_ptr<chmFile, decltype(&chm_close)> handle(chm_open(chm.c_str()), &chm_close);
  if (!handle) throw std::runtime_error("chmlib cannot open " + chm.string());
  Collected collected;
  collected.handle = handle.get();
  // The directory's own listing of sections ("::DataSpace/NameList") is a section-0
  // file too and comes along with the rest.
  chm_enumerate(handle.get(), CHM_ENUMERATE_ALL, AddUnit, &collected);
  // A member of a local is not moved implicitly on return; without std::move this would ask for a
  // copy.
  return std::move(collected.writer);
}

std::vector<chmUnitInfo> CompressedUnits(chmFile* handle) {
  std::vector<chmUnitInfo> units;
  chm_enumerate(
      handle, CHM_ENUMERATE_ALL,
      [](chmFile*, chmUnitInfo* unit, void* context) {
        if (unit->space == CHM_COMPRESSED && unit->length > 0) {
          // Copied, since chmlib's unit is valid only during the callback.
          static_cast<std::vector<chmUnitInfo>*>(context)->push_back(*unit);
        }
        return CHM_ENUMERATOR_CONTINUE;
      },
      &units);
  return units;
}

}  // namespace testing_support

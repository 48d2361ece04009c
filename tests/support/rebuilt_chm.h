// A compiled help file taken apart into a ChmWriter, so that a test can change
// what one directory entry claims, or one field of a record, and write the file
// again. Every file of content section 0 (the compressed stream, its reset table
// and control data among them) keeps its bytes; every file of the compressed
// section becomes an entry claiming its place in that stream, which stays as the
// compiler wrote it.
#pragma once

#include <chm_lib.h>

#include <filesystem>
#include <vector>

#include "support/chm_writer.h"

namespace testing_support {

// Throws std::runtime_error when chmlib cannot open `chm`.
ChmWriter RebuildWithWriter(const std::filesystem::path& chm);

// The internal files of the compressed section that hold bytes, in directory order.
std::vector<chmUnitInfo> CompressedUnits(chmFile* handle);

}  // namespace testing_support

// Pieces of a CHM file's topic tables that earlier searches read, handed to the
// next search of the same file, and the pieces that search reads on its own.
//
// Decompressing the tables is a large part of a search that meets thousands of
// topics, and the bytes stay the same for as long as the file does. What the
// pieces belong to (one version of one file) is the holder's business; here a
// piece is named by the place of its internal file in the content section and
// by where in that file it begins, which is enough within one file version.
//
// The kept pieces are shared and never change, so a search reads them without a
// lock; one search's own additions belong to that search alone (one thread).
#pragma once

#include <chm_lib.h>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

struct TablePieceKey {
  uint64_t space = 0;
  uint64_t unitStart = 0;
  uint64_t unitLength = 0;
  uint64_t pieceBegin = 0;

  auto operator<=>(const TablePieceKey&) const = default;
};

// The key of the piece of `unit` that begins at unit offset `pieceBegin`.
TablePieceKey KeyOfPiece(const chmUnitInfo& unit, uint64_t pieceBegin);

using TablePiece = std::shared_ptr<const std::string>;
using TablePieceMap = std::map<TablePieceKey, TablePiece>;

class KeptTablePieces {
 public:
  // `kept` may be null: nothing was kept.
  explicit KeptTablePieces(std::shared_ptr<const TablePieceMap> kept = nullptr) : kept_(std::move(kept)) {}

  // A piece kept before; null when none was.
  TablePiece Find(const TablePieceKey& key) const;
  // A piece this search read from the file.
  void AddRead(const TablePieceKey& key, TablePiece piece);

  // The pieces this search read that were not kept before.
  const TablePieceMap& Read() const { return read_; }

 private:
  std::shared_ptr<const TablePieceMap> kept_;
  TablePieceMap read_;
};

#include "chm/kept_table_pieces.h"

#include <utility>

TablePieceKey KeyOfPiece(const chmUnitInfo& unit, uint64_t pieceBegin) {
  return {static_cast<uint64_t>(unit.space), unit.start, unit.length, pieceBegin};
}

TablePiece KeptTablePieces::Find(const TablePieceKey& key) const {
  if (!kept_) return nullptr;
  const auto found = kept_->find(key);
  return found == kept_->end() ? nullptr : found->second;
}

void KeptTablePieces::AddRead(const TablePieceKey& key, TablePiece piece) { read_.emplace(key, std::move(piece)); }

#include "cli/cut_short_warning.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "chmfile.h"
#include "cli/text_layout.h"
#include "engine/chm_parser.h"

namespace cli {
namespace {

void Warn(const std::u16string& path, uint64_t presentBytes, uint64_t expectedBytes) {
  // A merged file's name comes from the help file: shown as every help-file text is.
  std::cerr << "chmsearch: warning: " << PrintableText(path) << ": the file is cut short ("
            << presentBytes << " of " << expectedBytes << " bytes present); results may be incomplete\n";
}

}  // namespace

void WarnAboutCutShortFiles(const CHMParser& engine) {
  for (const CHMParser::CutShortFile& file : engine.GetCutShortFiles()) {
    Warn(file.chmPath, file.presentBytes, file.expectedBytes);
  }
}

void WarnIfCutShort(const CHMFile& file) {
  const ChmContainerFacts& facts = file.GetContainerFacts();
  if (facts.IsCutShort()) Warn(file.GetChmPath(), facts.fileBytes, facts.expectedBytes);
}

}  // namespace cli

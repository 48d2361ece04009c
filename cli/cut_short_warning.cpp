#include "cli/cut_short_warning.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "chmfile.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

void Warn(const std::u16string& path, uint64_t presentBytes, uint64_t expectedBytes) {
  std::cerr << "chmsearch: warning: " << platform::Utf16ToUtf8(path) << ": the file is cut short ("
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

// Warnings for help files that end before their own structures do, as a download
// that stopped does: such a file is read as far as it is whole, so an answer drawn
// from it may lack what the rest held, and the user should know why.
#pragma once

class CHMFile;
class CHMParser;

namespace cli {

// For each file of the engine's help set (or title read) found cut short, prints
// "chmsearch: warning: <file>: the file is cut short (<n> of <m> bytes present);
// results may be incomplete" on standard error.
void WarnAboutCutShortFiles(const CHMParser& engine);

// The same for one open file.
void WarnIfCutShort(const CHMFile& file);

}  // namespace cli

// `chmsearch serve` from the command line: the inputs are checked the way the other
// commands check them before the viewer starts.
#include <string>

#include "cli/commands.h"
#include "viewer/serve_command.h"
#include "cli/synonyms_file.h"

namespace cli {

int RunServeCommand(ServeOptions options) {
  const std::string requestedList = options.synonymsPath;
  if (!ChooseSynonymsFile(requestedList, options.synonymsPath)) return kExitUnusable;
  options.chmPath = AbsolutePath(options.chmPath);
  if (CheckUsable(options.chmPath) != kExitSuccess) return kExitUnusable;
  return viewer::RunServe(options);
}

}  // namespace cli

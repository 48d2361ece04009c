// `chmsearch serve`: a browser help viewer for one help set on 127.0.0.1.
#pragma once

#include <string>

namespace viewer {

struct ServeOptions {
  std::string chmPath;  // absolute, as the help set's URLs name it
  int port = 0;  // 0: a free port, printed
  bool openBrowser = true;
  std::string synonymsPath;  // the synonym and stop-word list; empty: none
};

// Serves until SIGINT or SIGTERM; returns the exit status: 0 after such a stop,
// 2 when the file cannot be opened or the port cannot be had.
int RunServe(const ServeOptions& options);

}  // namespace viewer

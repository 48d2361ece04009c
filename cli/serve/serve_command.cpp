/*
 * Runs the help viewer in the foreground until a stop signal arrives. The help set is opened
 * first, then the stop signals are blocked, then the server starts, and the calling thread waits
 * in sigwait before stopping it. The host is declared before the server built on it, so it is
 * destroyed after it.
 */
#include "cli/serve/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <iostream>

#include "api/chmsearch_impl.h"
#include "cli/serve/browser_launcher.h"
#include "cli/serve/help_server.h"
#include "cli/serve/help_set_host.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

constexpr int kExitStopped = 0;
constexpr int kExitUnusable = 2;

// "." and ".." are resolved in the text alone, without following links; a path that cannot be made
// absolute comes back as given.
std::string AbsoluteNormalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string SynonymsPathOf(const ServeOptions& options) {
  if (!options.synonymsPath.empty()) return options.synonymsPath;
  return platform::Utf16ToUtf8(CCHMSearchImpl::GetSynonymsPath());
}

// SIGINT and SIGTERM are blocked before any thread starts, so every thread
// inherits the mask and the main thread alone takes them, with sigwait.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int RunServe(const ServeOptions& options) {
  const std::string chmPath = AbsoluteNormalPath(options.chmPath);
  serve::HelpSetHost host;
  if (!host.Open(chmPath, SynonymsPathOf(options))) {
    std::cerr << "chmsearch: " << options.chmPath << ": cannot be opened as a CHM file\n";
    return kExitUnusable;
  }
  const sigset_t stopSignals = BlockStopSignals();
  serve::HelpServer server(host);
  if (!server.Start(options.port)) {
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    std::cerr << "chmsearch: cannot listen on 127.0.0.1 port " << options.port << "\n";
    return kExitUnusable;
  }
  // Flushed with endl because the thread blocks in sigwait next, which would leave a buffered
  // address unseen.
  std::cout << "Serving " << platform::Utf16ToUtf8(host.Info().title) << " at " << server.BaseUrl()
            << " (port " << server.Port() << "); press Ctrl+C to stop" << std::endl;
  if (options.openBrowser && !serve::OpenInBrowser(server.BaseUrl())) {
    std::cout << "Open " << server.BaseUrl() << " in a web browser" << std::endl;
  }
  int signal = 0;
  sigwait(&stopSignals, &signal);
  // A further stop signal arriving during Stop stays pending until the unblock below.
  server.Stop();
  pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
  return kExitStopped;
}

}  // namespace cli

#include "viewer/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <optional>
#include <stdexcept>

#include "viewer/allocator_tuning.h"
#include "viewer/browser_launcher.h"
#include "viewer/help_server.h"
#include "viewer/help_set_host.h"
#include "viewer/loopback_listener.h"
#include "platform/control_characters.h"
#include "platform/wide_string.h"

namespace viewer {
namespace {

constexpr int kExitStopped = 0;
constexpr int kExitUnusable = 2;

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
  // Before the first thread starts, since arenas are handed to threads as they
  // first allocate.
  LimitAllocatorArenas();
  HelpSetHost host;
  if (!host.Open(options.chmPath, options.synonymsPath)) {
    std::cerr << "chmsearch: " << options.chmPath << ": cannot be opened as a CHM file\n";
    return kExitUnusable;
  }
  const sigset_t stopSignals = BlockStopSignals();
  std::optional<HelpServer> server;
  try {
    server.emplace(host);
  } catch (const std::runtime_error& error) {
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    std::cerr << "chmsearch: " << error.what() << "\n";
    return kExitUnusable;
  }
  if (!server->Start(options.port)) {
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    std::cerr << "chmsearch: " << ListenFailureText(options.port, server->ListenError()) << "\n";
    return kExitUnusable;
  }
  // The title is the help file's text: its control characters must not reach the terminal.
  const std::string title = platform::Utf16ToUtf8(platform::ReplaceControlCharacters(host.Info().title));
  std::cout << "Serving " << title << " at " << server->OpeningUrl() << " (port " << server->Port()
            << "); press Ctrl+C to stop" << std::endl;
  // Kept until the server stops: a browser that starts slowly reads it late.
  const std::optional<LaunchPage> launchPage =
      options.openBrowser ? LaunchPage::Create(server->OpeningUrl()) : std::nullopt;
  if (!launchPage || !OpenInBrowser(launchPage->Path())) {
    std::cout << "Open " << server->OpeningUrl() << " in a web browser" << std::endl;
  }
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server->Stop();
  pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
  return kExitStopped;
}

}  // namespace viewer

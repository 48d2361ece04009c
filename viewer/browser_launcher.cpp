#include "viewer/browser_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

extern char** environ;

namespace cli::serve {
namespace {

bool HasGraphicalSession() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

bool OpenInBrowser(const std::string& url) {
  if (!HasGraphicalSession()) return false;
  // The shell puts xdg-open in the background and exits at once, so the browser
  // (which xdg-open may wait for) is never the server's child to reap.
  const char* script = "xdg-open \"$1\" >/dev/null 2>&1 </dev/null &";
  std::string shell = "/bin/sh";
  std::string dashC = "-c";
  std::string scriptText = script;
  std::string name = "chmsearch-open";
  std::string argument = url;
  char* argv[] = {shell.data(), dashC.data(), scriptText.data(), name.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace cli::serve
